// NSManagedObjectContext(Invalidation): what contexts do when a store leaves their coordinator.
#include "HBFoundation/Platform/Dispatch/Semaphore.h"
#include "HBFoundation/Platform/Dispatch/Time.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNotification.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"
#include "HBFoundation/Platform/ObjectGraph/Tests/ObjectGraphFixture.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using ObjectGraphTesting::ObjectGraphTest;

// The "invalidated" sets a context posts, and whether each came on the context's queue.
struct Invalidations {
  explicit Invalidations(const Ref<NSManagedObjectContext>& context) {
    token = NSNotificationCenter::defaultCenter()->addObserverForNameObjectUsingBlock(
        NSManagedObjectContextObjectsDidChangeNotification, Id(context),
        [this, c = context.get()](Ref<NSNotification> n) {
          const Ref<NSSet> invalidated = n->userInfo()->objectForKey(QString(NSInvalidatedObjectsKey)).as<NSSet>();
          if (!invalidated) return;  // other changes
          std::lock_guard lock(mutex);
          sets.push_back(invalidated);
          onQueue = onQueue && c->isCurrentQueueForObjectAccess();
        });
  }
  ~Invalidations() { NSNotificationCenter::defaultCenter()->removeObserver(token); }
  size_t count() {
    std::lock_guard lock(mutex);
    return sets.size();
  }
  Id token;
  std::mutex mutex;
  std::vector<Ref<NSSet>> sets;
  bool onQueue = true;
};

class InvalidationTest : public ObjectGraphTest {
protected:
  void SetUp() override {
    ObjectGraphTest::SetUp();
    leaving = coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(NSInMemoryStoreType, QString(), nullptr,
                                                                                  nullptr, nullptr);
    ASSERT_TRUE(leaving);
  }
  // A saved folder of the leaving store.
  Ref<NSManagedObject> savedFolder(const QString& name, const Ref<NSManagedObjectContext>& in = nullptr) {
    Ref<NSManagedObject> f = newFolder(name, in);
    save(in);
    return f;
  }
  Ref<NSManagedObject> newFolder(const QString& name, const Ref<NSManagedObjectContext>& in = nullptr) {
    const Ref<NSManagedObjectContext> c = in ? in : context;
    Ref<NSManagedObject> f = insert(u"Folder"_qs, c);
    f->setValueForKey(Id(name), u"name"_qs);
    c->assignObjectToPersistentStore(f, leaving);
    return f;
  }
  // Removes the leaving store from another thread, so no context runs as the caller.
  void removeFromAnotherThread() {
    std::thread([&] { EXPECT_TRUE(coordinator->removePersistentStoreError(leaving, nullptr)); }).join();
  }
  Ref<NSPersistentStore> leaving;
};

TEST_F(InvalidationTest, TheCallingContextInvalidatesAtOnce) {
  Ref<NSManagedObject> kept = insert(u"Folder"_qs);  // in the other store
  Ref<NSManagedObject> loaded = savedFolder(u"loaded"_qs), changed = savedFolder(u"changed"_qs),
                       deleted = savedFolder(u"deleted"_qs);
  save();
  Ref<NSManagedObject> inserted = newFolder(u"inserted"_qs);
  changed->setValueForKey(Id(u"unsaved"_qs), u"name"_qs);
  context->deleteObject(deleted);
  Invalidations seen(context);
  ASSERT_TRUE(coordinator->removePersistentStoreError(leaving, nullptr));
  ASSERT_EQ(seen.count(), 1u);
  EXPECT_TRUE(seen.sets[0]->isEqualToSet(NSSet::of({Id(loaded), Id(changed), Id(deleted), Id(inserted)})));
  for (const Ref<NSManagedObject>& o : {loaded, changed, deleted, inserted}) {
    SCOPED_TRACE(NS::description(o->objectID()).toStdString());
    EXPECT_TRUE(o->isFault());
    EXPECT_FALSE(o->hasChanges());
    EXPECT_EQ(o->managedObjectContext(), context);  // still registered
    EXPECT_EQ(HB::Testing::raisedName([&] { o->valueForKey(u"name"_qs); }), QString(NSObjectInaccessibleException));
  }
  EXPECT_FALSE(context->hasChanges());
  EXPECT_EQ(NS::unbox<QString>(kept->valueForKey(u"name"_qs)), QString());
  EXPECT_TRUE(kept->objectID()->persistentStore()->persistentStoreCoordinator());
  // The IDs still name the store, whose object lives on.
  EXPECT_EQ(loaded->objectID()->persistentStore(), leaving);
  EXPECT_FALSE(leaving->persistentStoreCoordinator());
}

TEST_F(InvalidationTest, RemovingFromInsideTheGateInvalidatesTheCallingContextToo) {
  Ref<NSManagedObject> f = savedFolder(u"f"_qs);
  Invalidations seen(context);
  coordinator->performBlockAndWait([&] { ASSERT_TRUE(coordinator->removePersistentStoreError(leaving, nullptr)); });
  EXPECT_EQ(seen.count(), 1u);
  EXPECT_TRUE(f->isFault());
}

// What a context meets between the removal and its invalidation block: the main context's
// block waits on the main queue while the test holds the main thread.
enum class ChangeBeforeInvalidation { Update, Delete, InsertAssigned };

class BeforeInvalidationTest : public InvalidationTest,
                               public ::testing::WithParamInterface<ChangeBeforeInvalidation> {};

TEST_P(BeforeInvalidationTest, SavesTouchingTheStoreFailWith134030) {
  Ref<NSManagedObject> saved = savedFolder(u"saved"_qs);
  switch (GetParam()) {
    case ChangeBeforeInvalidation::Update: saved->setValueForKey(Id(u"renamed"_qs), u"name"_qs); break;
    case ChangeBeforeInvalidation::Delete: context->deleteObject(saved); break;
    case ChangeBeforeInvalidation::InsertAssigned: newFolder(u"new"_qs); break;
  }
  Invalidations seen(context);
  removeFromAnotherThread();
  EXPECT_EQ(seen.count(), 0u);  // not yet: the block waits on the main queue
  Ref<NSError> error;
  EXPECT_FALSE(context->saveError(&error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), NSPersistentStoreSaveError);
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return seen.count() == 1; }));
  EXPECT_TRUE(seen.onQueue);
  EXPECT_FALSE(context->hasChanges());
  EXPECT_TRUE(context->saveError(&error));
}

std::string changeName(const ::testing::TestParamInfo<ChangeBeforeInvalidation>& info) {
  switch (info.param) {
    case ChangeBeforeInvalidation::Update: return "Update";
    case ChangeBeforeInvalidation::Delete: return "Delete";
    case ChangeBeforeInvalidation::InsertAssigned: return "InsertAssigned";
  }
  return "";
}

INSTANTIATE_TEST_SUITE_P(Changes, BeforeInvalidationTest,
                         ::testing::Values(ChangeBeforeInvalidation::Update, ChangeBeforeInvalidation::Delete,
                                           ChangeBeforeInvalidation::InsertAssigned),
                         changeName);

TEST_F(InvalidationTest, FromTheRemovalOnItsObjectsAreOutOfReach) {
  const Ref<NSManagedObjectID> id = savedFolder(u"loaded"_qs)->objectID();
  // A fetched fault holds its row and would fire without asking the store.
  context = newContext();
  Ref<NSArray> fetched =
      context->executeFetchRequestError(NSFetchRequest::fetchRequestWithEntityName(u"Folder"_qs), nullptr);
  ASSERT_EQ(NS::count(fetched), 1u);
  Ref<NSManagedObject> loaded = fetched->objectAtIndex(0).as<NSManagedObject>();
  ASSERT_TRUE(loaded->isFault());
  removeFromAnotherThread();
  EXPECT_EQ(HB::Testing::raisedName([&] { loaded->valueForKey(u"name"_qs); }), QString(NSObjectInaccessibleException));
  Ref<NSError> error;
  EXPECT_FALSE(context->existingObjectWithIDError(id, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), NSManagedObjectReferentialIntegrityError);
  Invalidations seen(context);
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return seen.count() == 1; }));
  error = nullptr;
  EXPECT_FALSE(context->existingObjectWithIDError(id, &error));
  EXPECT_EQ(error->code(), NSManagedObjectReferentialIntegrityError);
  // objectWithID still answers the registered fault, which cannot fire.
  EXPECT_EQ(context->objectWithID(id), loaded);
  EXPECT_EQ(HB::Testing::raisedName([&] { loaded->valueForKey(u"name"_qs); }), QString(NSObjectInaccessibleException));
}

TEST_F(InvalidationTest, PrivateContextsAreInvalidatedByABlockOnTheirQueue) {
  Ref<NSManagedObjectContext> privateContext = newContext(NSPrivateQueueConcurrencyType);
  Ref<NSManagedObject> there;
  privateContext->performBlockAndWait([&] {
    there = savedFolder(u"there"_qs, privateContext);
    there->setValueForKey(Id(u"unsaved"_qs), u"name"_qs);
  });
  Invalidations seen(privateContext);
  // Hold the private queue, so the invalidation block queues up behind this one.
  dispatch::SemaphoreRef removed = dispatch::Semaphore::create(0);
  std::atomic<bool> failedBefore = false;
  privateContext->performBlock([&] {
    removed->wait(dispatch::Time::distantFuture());
    Ref<NSError> error;
    failedBefore = !privateContext->saveError(&error) && error && error->code() == NSPersistentStoreSaveError;
  });
  ASSERT_TRUE(coordinator->removePersistentStoreError(leaving, nullptr));  // returns at once
  removed->signal();
  privateContext->performBlockAndWait([&] {
    EXPECT_TRUE(failedBefore);
    EXPECT_TRUE(there->isFault());
    EXPECT_FALSE(privateContext->hasChanges());
  });
  EXPECT_EQ(seen.count(), 1u);
  EXPECT_TRUE(seen.onQueue);
}

TEST_F(InvalidationTest, ContextsLeaveTheCoordinatorWhenTheyGoOrMove) {
  Ref<NSManagedObjectContext> gone = newContext(NSPrivateQueueConcurrencyType);
  gone = nullptr;
  // A context moved to another coordinator hears nothing of this one's stores.
  Ref<NSManagedObjectContext> moved = newContext();
  Ref<NSManagedObject> f = savedFolder(u"f"_qs, moved);
  moved->setPersistentStoreCoordinator(NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model));
  Invalidations seen(moved);
  ASSERT_TRUE(coordinator->removePersistentStoreError(leaving, nullptr));
  EXPECT_EQ(seen.count(), 0u);
}

}  // namespace
