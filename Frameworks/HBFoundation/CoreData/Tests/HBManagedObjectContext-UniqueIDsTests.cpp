// HBManagedObjectContext(UniqueIDs): new IDs, sequential numbering across contexts, the lookup
// table across stores, finding by fetch with its duplicate errors, resolving unique-object and
// object-ID URIs, and renumbering. Two real SQLite stores per test.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBManagedObjectModel.h"
#include "HBFoundation/CoreData/HBManagedObjectProperties.h"
#include "HBFoundation/CoreData/HBUniquing.h"
#include "HBFoundation/CoreData/Tests/HBManagedObjectFixture.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <set>

namespace {

class UIDTask : public HBManagedObject, virtual public HBUniquing {
  HB_OBJECT(UIDTask, HBManagedObject)
public:
  HB_UNIQUING_ACCESSORS()

protected:
  UIDTask() = default;
};

class UIDNote : public HBManagedObject, virtual public HBUniquing {
  HB_OBJECT(UIDNote, HBManagedObject)
public:
  HB_UNIQUING_ACCESSORS()

protected:
  UIDNote() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(UIDTask, HBManagedObject) { b.adopts(HBUniquing::protocolObject()); }
HB_IMPLEMENT_CLASS(UIDNote, HBManagedObject) { b.adopts(HBUniquing::protocolObject()); }

namespace {

// Accessors made at run time stay bound to one entity per class: one model for the file.
objectgraph::ModelBuilder& describeModel(objectgraph::ModelBuilder& b) {
  b.entity(u"Task"_qs).className(u"UIDTask"_qs).attribute(u"uniqueID"_qs, NSStringAttributeType);
  b.entity(u"Note"_qs).className(u"UIDNote"_qs).attribute(u"uniqueID"_qs, NSStringAttributeType);
  return b;
}

Ref<HBManagedObjectModel> sharedModel() { return HBManagedObjectTesting::sharedPreparedModel<describeModel>(); }

class UniqueIDsTest : public ::testing::Test {
protected:
  void SetUp() override {
    model = sharedModel();
    coordinator = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
    for (const QString& name : {u"one.sqlite"_qs, u"two.sqlite"_qs}) {
      stores.push_back(coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(
          NSSQLiteStoreType, QString(), NSURL::fileURLWithPath(folder.filePath(name)), nullptr, nullptr));
      ASSERT_TRUE(stores.back());
    }
    context = newContext();
  }

  Ref<HBManagedObjectContext> newContext() { return HBManagedObjectTesting::newContext(coordinator); }

  Ref<HBManagedObject> insert(const QString& entity, const QString& uniqueID, const Ref<NSPersistentStore>& store) {
    const Ref<HBManagedObject> object =
        NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(entity, context).as<HBManagedObject>();
    object->setUniqueID(uniqueID);
    if (store) context->assignObjectToPersistentStore(object, store);
    return object;
  }

  static QString uniqueIDOf(const Ref<HBManagedObject>& object) { return dynamic_cast<HBUniquing*>(object.get())->uniqueID(); }

  Ref<NSEntityDescription> entity(const QString& name) const { return model->entityNamed(name); }

  // The object the URI names, or the error.
  Ref<NSManagedObject> resolve(const QString& uri, Ref<NSError>* error, bool fetch = true) {
    Ref<NSManagedObject> found;
    if (!context->existingObjectWithURIFetchIfNeededError(&found, NSURL::URLWithString(uri), fetch, error)) return nullptr;
    return found;
  }

  QTemporaryDir folder;
  Ref<HBManagedObjectModel> model;
  Ref<NSPersistentStoreCoordinator> coordinator;
  std::vector<Ref<NSPersistentStore>> stores;
  Ref<HBManagedObjectContext> context;
};

TEST_F(UniqueIDsTest, RandomIDsAre22CharactersAndSequentialOnesNeverRepeatAcrossContexts) {
  EXPECT_EQ(context->newUniqueID().size(), 22);
  HBManagedObjectContext::resetSequentialUniqueIDs();
  const Ref<HBManagedObjectContext> other = newContext();
  context->setCreatesSequentialUniqueIDs(true);
  other->setCreatesSequentialUniqueIDs(true);
  std::set<QString> seen;
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(seen.insert(context->newUniqueID()).second);
    EXPECT_TRUE(seen.insert(other->newUniqueID()).second);
  }
  EXPECT_TRUE(seen.count(u"ID1"_qs));
  HBManagedObjectContext::resetSequentialUniqueIDs();
  EXPECT_EQ(context->newUniqueID(), u"ID1"_qs);
  context->setSequentialIDPrefix(u"T"_qs);
  EXPECT_EQ(context->newUniqueID(), u"T1"_qs);
}

TEST_F(UniqueIDsTest, TableLookupIsPerStoreAndANilStoreFindsOnlyObjectsWithoutOne) {
  const Ref<HBManagedObject> inOne = insert(u"Task"_qs, u"same"_qs, stores[0]);
  const Ref<HBManagedObject> inTwo = insert(u"Task"_qs, u"same"_qs, stores[1]);
  ASSERT_TRUE(context->obtainPermanentIDsForObjectsError(NSArray::of({Id(inOne), Id(inTwo)}), nullptr));
  const Ref<HBManagedObject> loose = insert(u"Task"_qs, u"same"_qs, nullptr);
  context->setIsMaintainingLookupTableByUniqueID(true);
  for (const Ref<HBManagedObject>& o : {inOne, inTwo, loose}) EXPECT_TRUE(context->addObjectToTableByUniqueID(o.get()));
  EXPECT_EQ(context->objectsInTableByUniqueID(u"same"_qs)->count(), 3u);

  struct Row {
    const char* name;
    Ref<NSPersistentStore> store;
    Ref<HBManagedObject> expected;
  };
  for (const Row& row : {Row{"first store", stores[0], inOne}, Row{"second store", stores[1], inTwo}}) {
    SCOPED_TRACE(row.name);
    Ref<HBManagedObject> found;
    ASSERT_TRUE(context->existingObjectWithUniqueIDInStoreWithEntitiesFetchIfNeededError(&found, u"same"_qs, row.store,
                                                                                          nullptr, false, nullptr));
    EXPECT_EQ(found, row.expected);
  }
  // The wrong entity is an error, not a miss.
  Ref<NSError> error;
  Ref<HBManagedObject> found;
  EXPECT_FALSE(context->existingObjectWithUniqueIDInStoreWithEntitiesFetchIfNeededError(
      &found, u"same"_qs, stores[0], Id(entity(u"Note"_qs)), false, &error));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->isEqualToDomainCode(HBErrorDomain, 9));

  context->removeObjectFromTableByUniqueID(inOne.get());
  EXPECT_FALSE(context->lookupObjectInTableByUniqueID(inOne.get(), u"same"_qs));
  EXPECT_EQ(context->lookupObjectInTableByUniqueID(inTwo.get(), u"same"_qs), inTwo.get());
}

TEST_F(UniqueIDsTest, TwoObjectsWithOneIDInOneStoreAreAnErrorFromTableAndFetch) {
  insert(u"Task"_qs, u"probe"_qs, nullptr);
  const Ref<HBManagedObject> a = insert(u"Task"_qs, u"twice"_qs, stores[0]);
  const Ref<HBManagedObject> b = insert(u"Task"_qs, u"twice"_qs, stores[0]);
  ASSERT_TRUE(context->obtainPermanentIDsForObjectsError(NSArray::of({Id(a), Id(b)}), nullptr));
  for (bool table : {true, false}) {
    SCOPED_TRACE(table ? "table" : "fetch");
    context->setIsMaintainingLookupTableByUniqueID(table);
    if (table) {
      context->addObjectToTableByUniqueID(a.get());
      context->addObjectToTableByUniqueID(b.get());
    }
    Ref<NSError> error;
    Ref<HBManagedObject> found;
    EXPECT_FALSE(context->existingObjectWithUniqueIDInStoreWithEntitiesFetchIfNeededError(
        &found, u"twice"_qs, stores[0], Id(entity(u"Task"_qs)), !table, &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->isEqualToDomainCode(HBErrorDomain, 10));
    EXPECT_TRUE(error->localizedDescription().startsWith(u"Found multiple objects for uniqueID twice ("_qs));
  }
  // A fetch (over the model's base entities implementing uniquing) finds a single object and
  // nothing for an unknown ID.
  Ref<HBManagedObject> found;
  ASSERT_TRUE(context->existingObjectWithUniqueIDInStoreWithEntitiesFetchIfNeededError(&found, u"probe"_qs, nullptr,
                                                                                        nullptr, true, nullptr));
  EXPECT_TRUE(found);
  ASSERT_TRUE(context->existingObjectWithUniqueIDInStoreWithEntitiesFetchIfNeededError(&found, u"unknown"_qs, nullptr,
                                                                                        nullptr, true, nullptr));
  EXPECT_FALSE(found);
}

TEST_F(UniqueIDsTest, UniqueURIsResolveInTheirStore) {
  const Ref<HBManagedObject> inOne = insert(u"Task"_qs, u"t1"_qs, stores[0]);
  const Ref<HBManagedObject> inTwo = insert(u"Task"_qs, u"t1"_qs, stores[1]);
  ASSERT_TRUE(context->saveError(nullptr));
  const QString one = stores[0]->customIdentifier();
  struct Row {
    const char* name;
    QString uri;
    bool fetch;
    Ref<HBManagedObject> expected;
  };
  const Row rows[] = {
      {"first store", u"x-coredata-u://%1/Task/t1"_qs.arg(one), true, inOne},
      {"second store", u"x-coredata-u://%1/Task/t1"_qs.arg(stores[1]->customIdentifier()), true, inTwo},
      {"without fetching nor table", u"x-coredata-u://%1/Task/t1"_qs.arg(one), false, nullptr},
      {"unknown store", u"x-coredata-u://NO-SUCH-STORE/Task/t1"_qs, true, nullptr},
      {"unknown entity", u"x-coredata-u://%1/Nothing/t1"_qs.arg(one), true, nullptr},
      {"unknown ID", u"x-coredata-u://%1/Task/t2"_qs.arg(one), true, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<NSError> error;
    Ref<NSManagedObject> found = Ref<NSManagedObject>(inOne);  // must be replaced
    ASSERT_TRUE(context->existingObjectWithURIFetchIfNeededError(&found, NSURL::URLWithString(row.uri), row.fetch, &error))
        << NS::description(error).toStdString();
    EXPECT_EQ(found, Ref<NSManagedObject>(row.expected));
  }
  // The entity of the URI restricts the search.
  Ref<NSError> error;
  EXPECT_FALSE(resolve(u"x-coredata-u://%1/Note/t1"_qs.arg(one), &error));
  EXPECT_FALSE(error);
}

TEST_F(UniqueIDsTest, AStorelessUniqueURIIsAmbiguousWithTwoStoresAndMalformedOnesFail) {
  Ref<NSError> error;
  EXPECT_FALSE(resolve(u"x-coredata-u:///Task/t1"_qs, &error));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->isEqualToDomainCode(HBErrorDomain, 9));
  EXPECT_EQ(error->localizedDescription(), u"Cannot select from 2 stores with store-less URI (x-coredata-u:///Task/t1)"_qs);

  error = nullptr;
  Ref<NSManagedObject> found;
  EXPECT_FALSE(context->existingObjectWithURIFetchIfNeededError(&found, NSURL::URLWithString(u"x-coredata-u://S"_qs), true,
                                                                &error));
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->isEqualToDomainCode(HBErrorDomain, 8));

  // With a single store the store-less URI names an object of that store.
  ASSERT_TRUE(coordinator->removePersistentStoreError(stores[1], nullptr));
  const Ref<HBManagedObject> task = insert(u"Task"_qs, u"t1"_qs, stores[0]);
  ASSERT_TRUE(context->saveError(nullptr));
  EXPECT_EQ(resolve(u"x-coredata-u:///Task/t1"_qs, &error), Ref<NSManagedObject>(task));
}

TEST_F(UniqueIDsTest, ObjectIDURIsOfLiveGoneAndUnknownObjects) {
  const Ref<HBManagedObject> kept = insert(u"Task"_qs, u"kept"_qs, stores[0]);
  const Ref<HBManagedObject> gone = insert(u"Task"_qs, u"gone"_qs, stores[0]);
  ASSERT_TRUE(context->saveError(nullptr));
  const Ref<NSManagedObjectID> keptID = kept->objectID();
  const QString keptURI = keptID->URIRepresentation()->absoluteString();
  const QString goneURI = gone->objectID()->URIRepresentation()->absoluteString();
  context->deleteObject(gone);
  ASSERT_TRUE(context->saveError(nullptr));

  // A fresh context has neither object registered: both come from the store.
  context = newContext();
  Ref<NSError> error;
  const Ref<NSManagedObject> found = resolve(keptURI, &error);
  ASSERT_TRUE(found) << NS::description(error).toStdString();
  EXPECT_TRUE(NS::isEqual(found->objectID(), keptID));
  EXPECT_NE(found, Ref<NSManagedObject>(kept));
  for (const QString& uri : {goneURI, u"x-coredata://NO-SUCH-STORE/Task/p1"_qs, u"https://example.com/x"_qs}) {
    SCOPED_TRACE(uri.toStdString());
    Ref<NSManagedObject> none = found;
    ASSERT_TRUE(context->existingObjectWithURIFetchIfNeededError(&none, NSURL::URLWithString(uri), true, &error));
    EXPECT_FALSE(none);
  }
}

TEST_F(UniqueIDsTest, RenumberingGivesEveryObjectOfTheStoresANewID) {
  const Ref<HBManagedObject> task = insert(u"Task"_qs, u"old-task"_qs, stores[0]);
  const Ref<HBManagedObject> note = insert(u"Note"_qs, u"old-note"_qs, stores[0]);
  const Ref<HBManagedObject> other = insert(u"Task"_qs, u"other-store"_qs, stores[1]);
  ASSERT_TRUE(context->saveError(nullptr));
  context->setCreatesSequentialUniqueIDs(true);
  context->setSequentialIDPrefix(u"R"_qs);
  Ref<NSError> error;
  ASSERT_TRUE(context->renumberObjectsWithUniqueIDsInStoresError(NSArray::of({Id(stores[0])}), &error))
      << NS::description(error).toStdString();
  EXPECT_TRUE(uniqueIDOf(task).startsWith(u"R"_qs)) << uniqueIDOf(task).toStdString();
  EXPECT_TRUE(uniqueIDOf(note).startsWith(u"R"_qs)) << uniqueIDOf(note).toStdString();
  EXPECT_NE(uniqueIDOf(task), uniqueIDOf(note));
  EXPECT_EQ(uniqueIDOf(other), u"other-store"_qs);
}

}  // namespace
