// NSManagedObject(HBExtensions) and NSManagedObjectID(HBExtensions) on plain platform objects:
// names and text forms of IDs, change and snapshot readings (and the context's reading of its
// updated objects' changes), store assignment, the plain
// change notifications, and prefetching and batch faulting.
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectContext.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/CoreData/Tests/HBManagedObjectFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Counts the change notifications it hears.
class MOExtRecorder : public NSObject {
  HB_OBJECT(MOExtRecorder, NSObject)
public:
  void observeValueForKeyPathOfObjectChangeContext(const QString& keyPath, const Id&, const Ref<NSDictionary>&,
                                                   void*) override {
    keyPaths.push_back(keyPath);
  }
  std::vector<QString> keyPaths;

protected:
  MOExtRecorder() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(MOExtRecorder, NSObject) {}

namespace {

class NSManagedObjectHBExtensionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    objectgraph::ModelBuilder b;
    b.entity(u"Task"_qs);
    b.attribute(u"title"_qs, NSStringAttributeType);
    b.attribute(u"notes"_qs, NSStringAttributeType);
    b.toMany(u"subtasks"_qs, u"Task"_qs).inverse(u"parent"_qs);
    b.toOne(u"parent"_qs, u"Task"_qs).inverse(u"subtasks"_qs);
    b.entity(u"TaskGroup"_qs);
    b.attribute(u"title"_qs, NSStringAttributeType);
    const Ref<NSManagedObjectModel> model = HBManagedObjectTesting::builtModel(b);
    ASSERT_TRUE(model);
    coordinator = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
    store = HBManagedObjectTesting::addInMemoryStore(coordinator);
    ASSERT_TRUE(store);
    context = newContext();
  }
  Ref<NSManagedObjectContext> newContext() {
    const Ref<NSManagedObjectContext> c = NSManagedObjectContext::alloc()->initWithConcurrencyType(NSMainQueueConcurrencyType);
    c->setPersistentStoreCoordinator(coordinator);
    return c;
  }
  Ref<NSManagedObject> insert(const QString& entityName, const QString& title = QString()) {
    const Ref<NSManagedObject> object =
        NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(entityName, context);
    if (!title.isNull()) object->setValueForKey(Id(title), u"title"_qs);
    return object;
  }
  void save() {
    Ref<NSError> error;
    ASSERT_TRUE(context->saveError(&error)) << NS::description(error).toStdString();
  }

  Ref<NSPersistentStoreCoordinator> coordinator;
  Ref<NSPersistentStore> store;
  Ref<NSManagedObjectContext> context;
};

TEST_F(NSManagedObjectHBExtensionsTest, NamesATemporaryAndAPermanentObject) {
  const Ref<NSManagedObject> task = insert(u"Task"_qs, u"t"_qs);
  EXPECT_EQ(task->entityName(), u"Task"_qs);
  const Ref<NSManagedObjectID> temporary = task->objectID();
  ASSERT_TRUE(temporary->isTemporaryID());
  EXPECT_TRUE(task->storeRelativeObjectID().startsWith(u"Task/t"_qs)) << task->storeRelativeObjectID().toStdString();
  EXPECT_EQ(temporary->primaryKey(), 0u);
  const QString script = temporary->javascriptCompatibleIdentifier();
  EXPECT_FALSE(script.contains(u'-')) << script.toStdString();
  EXPECT_TRUE(script.startsWith(u't'));
  EXPECT_GT(script.count(u'_'), 0) << "the UUID's hyphens become underscores";

  save();
  const Ref<NSManagedObjectID> permanent = task->objectID();
  ASSERT_FALSE(permanent->isTemporaryID());
  ASSERT_GT(permanent->key(), 0);
  const QString key = QString::number(permanent->key());
  EXPECT_EQ(task->storeRelativeObjectID(), u"Task/p"_qs + key);
  EXPECT_EQ(permanent->primaryKey(), static_cast<uint64_t>(permanent->key()));
  EXPECT_EQ(permanent->serializedObjectID(), permanent->URIString());
  EXPECT_EQ(permanent->javascriptCompatibleIdentifier(), u"p"_qs + key);
}

TEST_F(NSManagedObjectHBExtensionsTest, ASerializedIDContainsAnEntityNameOnlyAsAWholeComponent) {
  struct Row {
    const char* serialized;
    const char* entityName;
    bool expected;
  };
  const Row rows[] = {
      {"x-coredata://S1/TaskGroup/p3", "Task", false},
      {"x-coredata://S1/TaskGroup/p3", "TaskGroup", true},
      {"x-coredata://S1/Task/p3", "Task", true},
      {"x-coredata:///Task/tAB-CD", "Task", true},
      {"x-coredata://S1/MyTask/p3", "Task", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.serialized) + " / " + row.entityName);
    EXPECT_EQ(NSManagedObjectID::serializedObjectIDContainsEntityName(QString::fromUtf8(row.serialized),
                                                                      QString::fromUtf8(row.entityName)),
              row.expected);
  }
}

TEST_F(NSManagedObjectHBExtensionsTest, ChangesInPersistentPropertiesFollowChangedValues) {
  const Ref<NSManagedObject> task = insert(u"Task"_qs, u"first"_qs);
  EXPECT_TRUE(task->hasChangesInPersistentProperties());
  save();
  EXPECT_FALSE(task->hasChangesInPersistentProperties());
  task->setValueForKey(Id(u"second"_qs), u"title"_qs);
  EXPECT_TRUE(task->hasChangesInPersistentProperties());
  task->setValueForKey(Id(u"first"_qs), u"title"_qs);
  EXPECT_FALSE(task->hasChangesInPersistentProperties()) << "back to the committed value";
}

// The context asks its updated objects only: inserted and deleted ones do not count, nor an
// updated one whose persistent values are back to the saved ones.
TEST_F(NSManagedObjectHBExtensionsTest, ContextHasUpdatesInPersistentPropertiesOnlyForRealChangesOfUpdatedObjects) {
  struct Case {
    const char* name;
    std::function<void(const Ref<NSManagedObject>& saved)> change;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](const Ref<NSManagedObject>&) {}, false},
      {"an attribute changed", [](const Ref<NSManagedObject>& saved) { saved->setValueForKey(Id(u"second"_qs), u"title"_qs); },
       true},
      {"changed and set back",
       [](const Ref<NSManagedObject>& saved) {
         saved->setValueForKey(Id(u"second"_qs), u"title"_qs);
         saved->setValueForKey(Id(u"first"_qs), u"title"_qs);
       },
       false},
      {"a relationship changed",
       [this](const Ref<NSManagedObject>& saved) { saved->setValueForKey(Id(insert(u"Task"_qs, u"parent"_qs)), u"parent"_qs); },
       true},
      {"only an insertion", [this](const Ref<NSManagedObject>&) { insert(u"Task"_qs, u"new"_qs); }, false},
      {"only a deletion", [this](const Ref<NSManagedObject>& saved) { context->deleteObject(saved); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context = newContext();
    const Ref<NSManagedObject> saved = insert(u"Task"_qs, u"first"_qs);
    save();
    ASSERT_FALSE(context->hasUpdatesInPersistentProperties());
    c.change(saved);
    context->processPendingChanges();
    EXPECT_EQ(context->hasUpdatesInPersistentProperties(), c.expected);
  }
}

TEST_F(NSManagedObjectHBExtensionsTest, SnapshotsMapEveryKeyAndNilToNull) {
  const Ref<NSManagedObject> task = insert(u"Task"_qs, u"first"_qs);
  const Ref<NSDictionary> snapshot = task->snapshotValuesForKeys(NSSet::of({Id(u"title"_qs), Id(u"notes"_qs)}));
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->count(), 2u);
  EXPECT_TRUE(NS::isEqual(snapshot->objectForKey(u"title"_qs), Id(u"first"_qs)));
  EXPECT_EQ(snapshot->objectForKey(u"notes"_qs), Id(NSNull::null()));
  EXPECT_EQ(task->snapshotValuesForKeys(nullptr)->count(), 0u);
}

TEST_F(NSManagedObjectHBExtensionsTest, PlainNotificationsReachObserversWithoutMarkingTheObjectUpdated) {
  const Ref<NSManagedObject> task = insert(u"Task"_qs, u"first"_qs);
  save();
  const Ref<MOExtRecorder> recorder = MOExtRecorder::alloc()->init().as<MOExtRecorder>();
  task->addObserverForKeyPathOptionsContext(recorder.get(), u"title"_qs, NSKeyValueObservingOptionNew, nullptr);
  task->NSObjectNotifyKey(u"title"_qs);
  task->NSObjectWillChangeValueForKey(u"title"_qs);
  task->NSObjectDidChangeValueForKey(u"title"_qs);
  EXPECT_EQ(recorder->keyPaths.size(), 2u);
  EXPECT_FALSE(task->isUpdated());
  EXPECT_FALSE(context->hasChanges());
  task->removeObserverForKeyPath(recorder.get(), u"title"_qs);
}

TEST_F(NSManagedObjectHBExtensionsTest, AssignsToAStoreOnlyWhenGivenOne) {
  const Ref<NSManagedObject> task = insert(u"Task"_qs);
  task->assignToStore(nullptr);
  EXPECT_FALSE(task->objectID()->persistentStoreObject());
  task->assignToStore(store);
  EXPECT_EQ(task->objectID()->persistentStoreObject(), Id(store));
}

class NSManagedObjectFaultingTest : public NSManagedObjectHBExtensionsTest {
protected:
  void SetUp() override {
    NSManagedObjectHBExtensionsTest::SetUp();
    const Ref<NSManagedObject> parent = insert(u"Task"_qs, u"parent"_qs);
    std::vector<Id> made;
    for (const QString& title : {u"a"_qs, u"b"_qs}) {
      const Ref<NSManagedObject> child = insert(u"Task"_qs, title);
      child->setValueForKey(Id(parent), u"parent"_qs);
      made.push_back(Id(child));
    }
    save();
    parentID = parent->objectID();
    for (const Id& child : made) childIDs.push_back(child.as<NSManagedObject>()->objectID());
    fresh = newContext();
  }
  Ref<NSManagedObject> parentInFresh() { return fresh->objectWithID(parentID); }
  std::vector<Ref<NSManagedObject>> childrenInFresh() {
    std::vector<Ref<NSManagedObject>> children;
    for (const Ref<NSManagedObjectID>& id : childIDs) children.push_back(fresh->objectWithID(id));
    return children;
  }
  static Ref<NSSet> setOf(const std::vector<Ref<NSManagedObject>>& objects) {
    return NSSet::setWithVector(std::vector<Id>(objects.begin(), objects.end()));
  }

  Ref<NSManagedObjectID> parentID;
  std::vector<Ref<NSManagedObjectID>> childIDs;
  Ref<NSManagedObjectContext> fresh;
};

TEST_F(NSManagedObjectFaultingTest, BatchFaultingFetchesTheGivenObjectsWhileTheRelationshipIsAFault) {
  const Ref<NSManagedObject> parent = parentInFresh();
  const std::vector<Ref<NSManagedObject>> children = childrenInFresh();
  for (const auto& child : children) ASSERT_TRUE(child->isFault());
  ASSERT_TRUE(parent->hasFaultForRelationshipNamed(u"subtasks"_qs));
  // The platform's fetch leaves registered objects as faults (their rows come with the fetch),
  // so what shows is that the fetch ran cleanly and the objects read their saved values.
  parent->batchFaultToManyRelationshipWithNamePrefetchPaths(setOf(children), u"subtasks"_qs,
                                                            NSArray::of({Id(u"subtasks"_qs)}));
  std::vector<QString> titles;
  for (const auto& child : children) titles.push_back(Boxing<QString>::unbox(child->valueForKey(u"title"_qs)));
  EXPECT_EQ(titles, (std::vector<QString>{u"a"_qs, u"b"_qs}));
  EXPECT_FALSE(fresh->hasChanges());
}

TEST_F(NSManagedObjectFaultingTest, BatchFaultingDoesNothingOnceTheRelationshipWasRead) {
  const Ref<NSManagedObject> parent = parentInFresh();
  const std::vector<Ref<NSManagedObject>> children = childrenInFresh();
  EXPECT_EQ(NS::count(parent->valueForKey(u"subtasks"_qs)), 2u);
  ASSERT_FALSE(parent->hasFaultForRelationshipNamed(u"subtasks"_qs));
  parent->batchFaultToManyRelationshipWithNamePrefetchPaths(setOf(children), u"subtasks"_qs, nullptr);
  for (const auto& child : children) EXPECT_TRUE(child->isFault());
  parent->batchFaultToManyRelationshipWithNamePrefetchPaths(NSSet::set(), u"subtasks"_qs, nullptr);
}

TEST_F(NSManagedObjectFaultingTest, PrefetchingFetchesTheObjectWithItsRelationships) {
  const Ref<NSManagedObject> parent = parentInFresh();
  const std::vector<Ref<NSManagedObject>> children = childrenInFresh();
  parent->prefetchRelationshipPaths(NSArray::of({Id(u"subtasks"_qs)}));
  EXPECT_EQ(Boxing<QString>::unbox(parent->valueForKey(u"title"_qs)), u"parent"_qs);
  const Id subtasks = parent->valueForKey(u"subtasks"_qs);
  EXPECT_EQ(NS::count(subtasks), 2u);
  const Ref<NSSet> set = subtasks.as<NSSet>();
  ASSERT_TRUE(set);
  for (const auto& child : children) EXPECT_TRUE(set->containsObject(Id(child)));
  EXPECT_FALSE(fresh->hasChanges());
}

}  // namespace
