// NSManagedObjectContext (merging): save conflicts under the error and trump policies, the
// conflict records, refreshing with and without merging, and refetching with refresh.
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSNotification.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSMergeConflict.h"
#include "HBFoundation/Platform/ObjectGraph/NSMergePolicy.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"
#include "HBFoundation/Platform/ObjectGraph/Tests/ObjectGraphFixture.h"

#include <functional>

namespace {

// Records snapshot events and fault hooks; runs a block on a merge-policy event.
class OGMergePerson : public NSManagedObject {
  HB_OBJECT(OGMergePerson, NSManagedObject)
public:
  void awakeFromSnapshotEvents(NSSnapshotEventType events) override {
    this->events |= events;
    if ((events & NSSnapshotEventMergePolicy) && onMerge) onMerge();
  }
  void willTurnIntoFault() override { ++willTurn; }
  void didTurnIntoFault() override { ++didTurn; }
  uint64_t events = 0;
  int willTurn = 0, didTurn = 0;
  std::function<void()> onMerge;

protected:
  OGMergePerson() = default;
};

// Counts key-value notifications per key.
class OGMergeObserver : public NSObject {
  HB_OBJECT(OGMergeObserver, NSObject)
public:
  void observeValueForKeyPathOfObjectChangeContext(const QString& keyPath, const Id&,
                                                   const Ref<NSDictionary>&, void*) override {
    ++flips[keyPath];
  }
  std::map<QString, int> flips;

protected:
  OGMergeObserver() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(OGMergePerson, NSManagedObject) {}
HB_IMPLEMENT_CLASS(OGMergeObserver, NSObject) {}

namespace {

// The shared model with Person objects of OGMergePerson; one saved person `saved` ("a", 7,
// employer `firstEmployer`) and a second context `other` over the same store.
class MergeTest : public ::testing::Test {
protected:
  void SetUp() override {
    model = ObjectGraphTesting::makeModel();
    model->entityNamed(u"Person"_qs)->setManagedObjectClassName(u"OGMergePerson"_qs);
    coordinator = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
    ASSERT_TRUE(coordinator);
    ASSERT_TRUE(coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(
        NSInMemoryStoreType, QString(), nullptr, nullptr, nullptr));
    context = newContext();
    other = newContext();
    firstEmployer = insert(u"Company"_qs);
    secondEmployer = insert(u"Company"_qs);
    saved = insert(u"Person"_qs).as<OGMergePerson>();
    saved->setValueForKey(Id(u"a"_qs), u"name"_qs);
    saved->setValueForKey(Id(firstEmployer), u"employer"_qs);
    ASSERT_TRUE(context->saveError(nullptr));
    there = other->objectWithID(saved->objectID());
  }

  Ref<NSManagedObjectContext> newContext() {
    Ref<NSManagedObjectContext> c =
        NSManagedObjectContext::alloc()->initWithConcurrencyType(NSMainQueueConcurrencyType);
    c->setPersistentStoreCoordinator(coordinator);
    return c;
  }
  Ref<NSManagedObject> insert(const QString& entity) {
    return NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(entity, context);
  }
  // The stored values of an object, read through a fresh context (nil: the row is gone).
  Ref<NSManagedObject> stored(const Ref<NSManagedObjectID>& id) {
    fresh = newContext();
    return fresh->existingObjectWithIDError(id, nullptr);
  }
  static Ref<NSSet> related(const Ref<NSManagedObject>& o, const QString& key) {
    return o->valueForKey(key).as<NSSet>();
  }
  static Ref<NSArray> conflictList(const Ref<NSError>& error) {
    return error ? error->userInfo()->objectForKey(QString(NSMergeConflictListErrorKey)).as<NSArray>()
                 : nullptr;
  }

  Ref<NSManagedObjectModel> model;
  Ref<NSPersistentStoreCoordinator> coordinator;
  Ref<NSManagedObjectContext> context, other, fresh;
  Ref<NSManagedObject> firstEmployer, secondEmployer;
  Ref<OGMergePerson> saved;
  Ref<NSManagedObject> there;  // `saved` in the other context
};

// MARK: Conflicts

TEST_F(MergeTest, ErrorPolicyListsOneConflictPerObjectAndKeepsTheChanges) {
  EXPECT_TRUE(context->mergePolicy() == NSErrorMergePolicy);
  Ref<OGMergePerson> gone = insert(u"Person"_qs).as<OGMergePerson>();
  ASSERT_TRUE(context->saveError(nullptr));
  there->setValueForKey(Id(u"theirs"_qs), u"name"_qs);
  there->setValueForKey(Id(other->objectWithID(secondEmployer->objectID())), u"employer"_qs);
  other->deleteObject(other->objectWithID(gone->objectID()));
  ASSERT_TRUE(other->saveError(nullptr));

  saved->setValueForKey(NS::box(int64_t(40)), u"age"_qs);
  saved->setValueForKey(Id(u"scratch"_qs), u"note"_qs);  // transient: in no snapshot
  gone->setValueForKey(Id(u"ours"_qs), u"name"_qs);
  Ref<NSError> error;
  EXPECT_FALSE(context->saveError(&error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), NSManagedObjectMergeError);
  const Ref<NSArray> list = conflictList(error);
  ASSERT_EQ(NS::count(list), 2u);
  Ref<NSMergeConflict> changed, deleted;
  for (const Id& x : NS::enumerable(list)) {
    Ref<NSMergeConflict> c = x.as<NSMergeConflict>();
    ASSERT_TRUE(c);
    (c->sourceObject() == saved ? changed : deleted) = c;
  }
  ASSERT_TRUE(changed && deleted);
  EXPECT_EQ(deleted->sourceObject(), gone);

  // Ours, as read, as stored now; to-ones as this context's objects, nil as NSNull.
  EXPECT_TRUE(NS::isEqual(changed->objectSnapshot()->objectForKey(u"age"_qs), NS::box(40)));
  EXPECT_TRUE(NS::isEqual(changed->objectSnapshot()->objectForKey(u"name"_qs), Id(u"a"_qs)));
  EXPECT_FALSE(changed->objectSnapshot()->objectForKey(u"note"_qs));
  EXPECT_FALSE(changed->objectSnapshot()->objectForKey(u"projects"_qs));
  EXPECT_TRUE(NS::isEqual(changed->cachedSnapshot()->objectForKey(u"name"_qs), Id(u"a"_qs)));
  EXPECT_EQ(changed->cachedSnapshot()->objectForKey(u"employer"_qs), Id(firstEmployer));
  EXPECT_EQ(changed->cachedSnapshot()->objectForKey(u"partner"_qs), Id(NSNull::null()));
  EXPECT_TRUE(NS::isEqual(changed->persistedSnapshot()->objectForKey(u"name"_qs), Id(u"theirs"_qs)));
  EXPECT_EQ(changed->persistedSnapshot()->objectForKey(u"employer"_qs), Id(secondEmployer));
  EXPECT_EQ(changed->oldVersionNumber(), 1u);
  EXPECT_EQ(changed->newVersionNumber(), 2u);
  EXPECT_FALSE(deleted->persistedSnapshot());
  EXPECT_EQ(deleted->newVersionNumber(), 0u);

  // Nothing written; both objects keep their changes and their committed rows.
  EXPECT_TRUE(saved->hasChanges());
  EXPECT_TRUE(NS::isEqual(saved->valueForKey(u"name"_qs), Id(u"a"_qs)));
  EXPECT_EQ(saved->valueForKey(u"employer"_qs), Id(firstEmployer));
  EXPECT_TRUE(NS::isEqual(stored(saved->objectID())->valueForKey(u"age"_qs), NS::box(7)));
  EXPECT_EQ(saved->events, 0u);
}

struct TrumpCase {
  const char* name;
  std::function<void(NSManagedObject* there, NSManagedObjectContext* other)> theirs;
  std::function<void(NSManagedObject* saved, NSManagedObjectContext* context)> ours;
  bool saves;
  QString storedName;  // null: the row is gone
  int64_t storedAge;
  int ageFlips;  // KVO notifications of "age" on our object
  uint64_t storedProjects = 0;
};

TEST_F(MergeTest, TrumpPolicyKeepsOurChangesOverTheirs) {
  auto setName = [](const char* name) {
    return [name](NSManagedObject* o, NSManagedObjectContext*) {
      o->setValueForKey(Id(QString::fromUtf8(name)), u"name"_qs);
    };
  };
  auto setAge = [](int64_t age) {
    return [age](NSManagedObject* o, NSManagedObjectContext*) { o->setValueForKey(NS::box(age), u"age"_qs); };
  };
  auto remove = [](NSManagedObject* o, NSManagedObjectContext* c) {
    c->deleteObject(Ref<NSManagedObject>(o));
  };
  auto join = [](NSManagedObject* o, NSManagedObjectContext* c) {
    Ref<NSManagedObject> project =
        NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Project"_qs, Ref(c));
    o->mutableSetValueForKey(u"projects"_qs)->addObject(Id(project));
  };
  const TrumpCase cases[] = {
      {"TheirOtherPropertyStays", setAge(40), setName("ours"), true, u"ours"_qs, 40, 1},
      {"OurChangedPropertyWins", setName("theirs"), setName("ours"), true, u"ours"_qs, 7, 0},
      {"OurDeletionWinsOverTheirUpdate", setAge(40), remove, true, QString(), 0, 0},
      // The row we update is gone: there is nothing to merge into.
      {"UpdateOfARowDeletedElsewhereFails", remove, setName("ours"), false, QString(), 0, 0},
      {"OurToManyChangeWinsTheirNameStays", setName("theirs"), join, true, u"theirs"_qs, 7, 0, 1},
  };
  for (const TrumpCase& row : cases) {
    SCOPED_TRACE(row.name);
    SetUp();
    context->setMergePolicy(NSMergeByPropertyObjectTrumpMergePolicy);
    (void)saved->valueForKey(u"age"_qs);  // read, so an observer sees a change
    Ref<OGMergeObserver> observer = OGMergeObserver::alloc();
    saved->addObserverForKeyPathOptionsContext(observer.get(), u"age"_qs, NSKeyValueObservingOptions(0),
                                               nullptr);
    row.theirs(there.get(), other.get());
    ASSERT_TRUE(other->saveError(nullptr));
    row.ours(saved.get(), context.get());
    Ref<NSError> error;
    EXPECT_EQ(context->saveError(&error), row.saves);
    saved->removeObserverForKeyPath(observer.get(), u"age"_qs);
    EXPECT_EQ(observer->flips[u"age"_qs], row.ageFlips);
    const Ref<NSManagedObject> result = stored(saved->objectID());
    if (!row.saves) {
      ASSERT_TRUE(error);
      EXPECT_EQ(error->code(), NSManagedObjectMergeError);
      EXPECT_EQ(NS::count(conflictList(error)), 1u);
      EXPECT_TRUE(saved->hasChanges());
      EXPECT_FALSE(result);
      continue;
    }
    if (row.storedName.isNull()) {
      EXPECT_FALSE(result);
      continue;
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(Boxing<QString>::unbox(result->valueForKey(u"name"_qs)), row.storedName);
    EXPECT_TRUE(NS::isEqual(result->valueForKey(u"age"_qs), NS::box(row.storedAge)));
    EXPECT_TRUE(NS::isEqual(saved->valueForKey(u"age"_qs), NS::box(row.storedAge)));
    EXPECT_EQ(NS::count(result->valueForKey(u"projects"_qs)), row.storedProjects);
    EXPECT_EQ(saved->events & NSSnapshotEventMergePolicy, uint64_t(NSSnapshotEventMergePolicy));
    EXPECT_FALSE(saved->hasChanges());
  }
}

TEST_F(MergeTest, TrumpPolicyTakesTheirToOneWithoutMarkingAnything) {
  // A policy object of the caller's own acts by its type, as the shared one does.
  EXPECT_FALSE(NSMergePolicy::alloc()->initWithMergeType(NSMergePolicyType(1)));  // not built
  context->setMergePolicy(
      Id(NSMergePolicy::alloc()->initWithMergeType(NSMergeByPropertyObjectTrumpMergePolicyType)));
  there->setValueForKey(Id(other->objectWithID(secondEmployer->objectID())), u"employer"_qs);
  ASSERT_TRUE(other->saveError(nullptr));
  saved->setValueForKey(Id(u"ours"_qs), u"name"_qs);
  ASSERT_TRUE(context->saveError(nullptr));
  EXPECT_EQ(saved->valueForKey(u"employer"_qs), Id(secondEmployer));
  const Ref<NSManagedObject> result = stored(saved->objectID());
  EXPECT_EQ(result->valueForKey(u"employer"_qs), Id(fresh->objectWithID(secondEmployer->objectID())));
  EXPECT_FALSE(context->hasChanges());
}

TEST_F(MergeTest, TrumpPolicyTriesTheSaveAgainWhileAnotherWriterComesBetween) {
  context->setMergePolicy(NSMergeByPropertyObjectTrumpMergePolicy);
  there->setValueForKey(NS::box(int64_t(40)), u"age"_qs);
  ASSERT_TRUE(other->saveError(nullptr));
  // While the first conflict is merged, the row changes again: the retry meets a second one,
  // merges it too and goes through.
  int merges = 0;
  saved->onMerge = [&] {
    if (++merges > 1) return;
    there->setValueForKey(NS::box(int64_t(41)), u"age"_qs);
    ASSERT_TRUE(other->saveError(nullptr));
  };
  saved->setValueForKey(Id(u"ours"_qs), u"name"_qs);
  Ref<NSError> error;
  EXPECT_TRUE(context->saveError(&error)) << NS::description(error).toStdString();
  EXPECT_EQ(merges, 2);
  EXPECT_FALSE(context->hasChanges());
  const Ref<NSManagedObject> result = stored(saved->objectID());
  EXPECT_EQ(Boxing<QString>::unbox(result->valueForKey(u"name"_qs)), u"ours"_qs);
  EXPECT_TRUE(NS::isEqual(result->valueForKey(u"age"_qs), NS::box(41)));
}

TEST_F(MergeTest, TrumpPolicyDoesNotRetryAfterAnotherStoreCommitted) {
  Ref<NSPersistentStore> second = coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(
      NSInMemoryStoreType, QString(), nullptr, nullptr, nullptr);
  ASSERT_TRUE(second);
  Ref<NSManagedObject> first = insert(u"Project"_qs), later = insert(u"Project"_qs);
  context->assignObjectToPersistentStore(later, second);
  ASSERT_TRUE(context->saveError(nullptr));
  other->objectWithID(later->objectID())->setValueForKey(Id(u"theirs"_qs), u"title"_qs);
  ASSERT_TRUE(other->saveError(nullptr));
  context->setMergePolicy(NSMergeByPropertyObjectTrumpMergePolicy);
  first->setValueForKey(Id(u"ours"_qs), u"title"_qs);
  later->setValueForKey(Id(u"ours"_qs), u"title"_qs);
  Ref<NSError> error;
  // The first store committed before the second reported its conflict: trying the whole save
  // again would write the first store twice, so the conflict is reported.
  EXPECT_FALSE(context->saveError(&error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), NSManagedObjectMergeError);
  ASSERT_EQ(NS::count(conflictList(error)), 1u);
  EXPECT_EQ(conflictList(error)->firstObject().as<NSMergeConflict>()->sourceObject(), later);
  const Ref<NSArray> committed =
      error->userInfo()->objectForKey(QString(NSAffectedStoresErrorKey)).as<NSArray>();
  ASSERT_EQ(NS::count(committed), 1u);
  EXPECT_EQ(committed->firstObject(), Id(coordinator->persistentStoreList().front()));
  EXPECT_TRUE(NS::isEqual(stored(later->objectID())->valueForKey(u"title"_qs), Id(u"theirs"_qs)));
}

// MARK: Refreshing

TEST_F(MergeTest, RefreshWithoutMergingDropsEverythingUnsaved) {
  ASSERT_EQ(related(firstEmployer, u"employees"_qs)->count(), 1u);
  saved->setValueForKey(Id(u"unsaved"_qs), u"name"_qs);
  saved->setValueForKey(Id(u"scratch"_qs), u"note"_qs);
  (void)saved->valueForKey(u"projects"_qs);
  context->refreshObjectMergeChanges(saved, false);
  EXPECT_TRUE(saved->isFault());
  EXPECT_EQ(saved->willTurn, 1);
  EXPECT_EQ(saved->didTurn, 1);
  EXPECT_FALSE(context->hasChanges());
  EXPECT_EQ(context->updatedObjects()->count(), 0u);
  EXPECT_TRUE(saved->hasFaultForRelationshipNamed(u"projects"_qs));
  EXPECT_TRUE(NS::isEqual(saved->valueForKey(u"name"_qs), Id(u"a"_qs)));
  EXPECT_FALSE(saved->valueForKey(u"note"_qs));
  EXPECT_EQ(saved->valueForKey(u"employer"_qs), Id(firstEmployer));
  // Refreshing a fault again runs no hooks.
  context->refreshObjectMergeChanges(saved, false);
  context->refreshObjectMergeChanges(saved, false);
  EXPECT_EQ(saved->willTurn, 2);
}

TEST_F(MergeTest, ResetFreesLoadedPairs) {
  WeakRef<NSManagedObject> weakPerson{Ref<NSManagedObject>(saved)}, weakCompany{firstEmployer};
  ASSERT_EQ(related(firstEmployer, u"employees"_qs)->count(), 1u);  // each holds the other now
  saved = nullptr;
  firstEmployer = nullptr;
  context->reset();
  EXPECT_FALSE(weakPerson.lock());
  EXPECT_FALSE(weakCompany.lock());
}

// Collects the "refreshed" sets of the objects-did-change notifications of a context.
struct RefreshedSets {
  explicit RefreshedSets(const Ref<NSManagedObjectContext>& context) {
    token = NSNotificationCenter::defaultCenter()->addObserverForNameObjectUsingBlock(
        NSManagedObjectContextObjectsDidChangeNotification, Id(context), [this](Ref<NSNotification> n) {
          posted.push_back(n->userInfo()->objectForKey(QString(NSRefreshedObjectsKey)).as<NSSet>());
        });
  }
  ~RefreshedSets() { NSNotificationCenter::defaultCenter()->removeObserver(token); }
  Id token;
  std::vector<Ref<NSSet>> posted;
};

TEST_F(MergeTest, RefreshWithMergingReadsTheRowUnderTheChanges) {
  there->setValueForKey(NS::box(int64_t(40)), u"age"_qs);
  there->setValueForKey(Id(u"theirs"_qs), u"name"_qs);
  ASSERT_TRUE(other->saveError(nullptr));
  saved->setValueForKey(Id(u"mine"_qs), u"name"_qs);
  saved->setValueForKey(Id(u"scratch"_qs), u"note"_qs);
  Ref<OGMergeObserver> observer = OGMergeObserver::alloc();
  for (const QString& key : {u"age"_qs, u"name"_qs})
    saved->addObserverForKeyPathOptionsContext(observer.get(), key, NSKeyValueObservingOptions(0), nullptr);
  RefreshedSets refreshed(context);
  context->processPendingChanges();
  context->refreshObjectMergeChanges(saved, true);
  for (const QString& key : {u"age"_qs, u"name"_qs}) saved->removeObserverForKeyPath(observer.get(), key);
  EXPECT_EQ(observer->flips[u"age"_qs], 1);
  EXPECT_EQ(observer->flips[u"name"_qs], 0);
  EXPECT_TRUE(NS::isEqual(saved->valueForKey(u"age"_qs), NS::box(40)));
  EXPECT_TRUE(NS::isEqual(saved->valueForKey(u"name"_qs), Id(u"mine"_qs)));
  EXPECT_TRUE(NS::isEqual(saved->valueForKey(u"note"_qs), Id(u"scratch"_qs)));
  EXPECT_EQ(saved->events, uint64_t(NSSnapshotEventRefresh));
  EXPECT_TRUE(saved->hasChanges());
  context->processPendingChanges();
  ASSERT_EQ(refreshed.posted.size(), 2u);
  ASSERT_TRUE(refreshed.posted[1]);
  EXPECT_TRUE(refreshed.posted[1]->containsObject(Id(saved)));
  // The refreshed row is the committed one: saving now meets no conflict.
  ASSERT_TRUE(context->saveError(nullptr));
  EXPECT_TRUE(NS::isEqual(stored(saved->objectID())->valueForKey(u"age"_qs), NS::box(40)));
}

TEST_F(MergeTest, RefetchTakesTheRowOnlyWhenAsked) {
  for (const bool refresh : {false, true}) {
    SCOPED_TRACE(refresh ? "refresh" : "keep");
    SetUp();
    there->setValueForKey(NS::box(int64_t(40)), u"age"_qs);
    ASSERT_TRUE(other->saveError(nullptr));
    saved->setValueForKey(Id(u"mine"_qs), u"name"_qs);
    context->processPendingChanges();
    RefreshedSets refreshed(context);
    Ref<NSFetchRequest> request = NSFetchRequest::fetchRequestWithEntityName(u"Person"_qs);
    request->setShouldRefreshRefetchedObjects(refresh);
    const Ref<NSArray> result = context->executeFetchRequestError(request, nullptr);
    ASSERT_EQ(NS::count(result), 1u);
    EXPECT_EQ(result->firstObject(), Id(saved));
    EXPECT_TRUE(NS::isEqual(saved->valueForKey(u"age"_qs), NS::box(refresh ? 40 : 7)));
    EXPECT_TRUE(NS::isEqual(saved->valueForKey(u"name"_qs), Id(u"mine"_qs)));
    EXPECT_EQ(saved->events, refresh ? uint64_t(NSSnapshotEventRefresh) : 0u);
    context->processPendingChanges();
    EXPECT_EQ(refreshed.posted.size(), refresh ? 1u : 0u);
    Ref<NSError> error;
    // Without the refresh the save still builds on the old row and conflicts.
    EXPECT_EQ(context->saveError(&error), refresh);
  }
}

}  // namespace
