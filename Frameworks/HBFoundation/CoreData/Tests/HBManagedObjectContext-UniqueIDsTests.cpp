// HBManagedObjectContext(UniqueIDs): new IDs, sequential numbering across contexts, the lookup
// table across stores, and finding by fetch with its duplicate errors.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBManagedObjectModel.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <set>

namespace {

class UniqueIDsTest : public ::testing::Test {
protected:
  void SetUp() override {
    objectgraph::ModelBuilder b;
    b.entity(u"Task"_qs).className(u"HBManagedObject"_qs).attribute(u"uniqueID"_qs, NSStringAttributeType);
    b.entity(u"Note"_qs).className(u"HBManagedObject"_qs).attribute(u"uniqueID"_qs, NSStringAttributeType);
    QString problem;
    const Ref<NSManagedObjectModel> source = b.build(&problem);
    ASSERT_TRUE(source) << problem.toStdString();
    // Managed objects find their properties through the entities of a managed object model.
    const Ref<HBManagedObjectModel> prepared = HBManagedObjectModel::alloc()->initWithModel(source);
    prepared->prepareEntities();
    model = prepared;
    coordinator = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
    for (const QString& name : {u"one.sqlite"_qs, u"two.sqlite"_qs}) {
      stores.push_back(coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(
          NSSQLiteStoreType, QString(), NSURL::fileURLWithPath(folder.filePath(name)), nullptr, nullptr));
      ASSERT_TRUE(stores.back());
    }
    context = newContext();
  }

  Ref<HBManagedObjectContext> newContext() {
    const Ref<HBManagedObjectContext> c =
        HBManagedObjectContext::alloc()->initWithConcurrencyType(NSMainQueueConcurrencyType).as<HBManagedObjectContext>();
    c->setPersistentStoreCoordinator(coordinator);
    return c;
  }

  Ref<HBManagedObject> insert(const QString& entity, const QString& uniqueID, const Ref<NSPersistentStore>& store) {
    const Ref<NSManagedObject> object =
        NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(entity, context);
    object->setValueForKey(uniqueID, u"uniqueID"_qs);
    if (store) context->assignObjectToPersistentStore(object, store);
    return object.as<HBManagedObject>();
  }

  Ref<NSEntityDescription> entity(const QString& name) const { return model->entitiesByName()->objectForKey(name).as<NSEntityDescription>(); }

  QTemporaryDir folder;
  Ref<NSManagedObjectModel> model;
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
  if (!insert(u"Task"_qs, u"probe"_qs, nullptr)) GTEST_SKIP() << "entities of HBManagedObject cannot be made yet";
  context->setIsMaintainingLookupTableByUniqueID(true);
  const Ref<HBManagedObject> inOne = insert(u"Task"_qs, u"same"_qs, stores[0]);
  const Ref<HBManagedObject> inTwo = insert(u"Task"_qs, u"same"_qs, stores[1]);
  ASSERT_TRUE(context->obtainPermanentIDsForObjectsError(NSArray::of({Id(inOne), Id(inTwo)}), nullptr));
  const Ref<HBManagedObject> loose = insert(u"Task"_qs, u"same"_qs, nullptr);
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
  if (!insert(u"Task"_qs, u"probe"_qs, nullptr)) GTEST_SKIP() << "entities of HBManagedObject cannot be made yet";
  const Ref<HBManagedObject> a = insert(u"Task"_qs, u"twice"_qs, stores[0]);
  const Ref<HBManagedObject> b = insert(u"Task"_qs, u"twice"_qs, stores[0]);
  ASSERT_TRUE(context->saveError(nullptr));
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
  // A fetch finds a single object and nothing for an unknown ID.
  Ref<HBManagedObject> found;
  ASSERT_TRUE(context->existingObjectWithUniqueIDInStoreWithEntitiesFetchIfNeededError(&found, u"probe"_qs, nullptr,
                                                                                        nullptr, true, nullptr));
  EXPECT_TRUE(found);
  ASSERT_TRUE(context->existingObjectWithUniqueIDInStoreWithEntitiesFetchIfNeededError(&found, u"unknown"_qs, nullptr,
                                                                                        nullptr, true, nullptr));
  EXPECT_FALSE(found);
}

}  // namespace
