// NSPersistentStoreCoordinator: freezing, the gate, adding and removing stores, metadata and URIs.
#include "HBFoundation/Platform/Dispatch/Group.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"
#include "HBFoundation/Platform/ObjectGraph/Tests/ObjectGraphFixture.h"

namespace {

using ObjectGraphTesting::ObjectGraphTest;

// A registered store type: an in-memory store under another name.
class OGTestRegisteredStore : public NSPersistentStore {
  HB_OBJECT(OGTestRegisteredStore, NSPersistentStore)
public:
  QString type() const override { return u"TestRegistered"_qs; }

protected:
  OGTestRegisteredStore() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(OGTestRegisteredStore, NSPersistentStore) {}

namespace {

TEST_F(ObjectGraphTest, CoordinatorFreezesTheModel) {
  EXPECT_FALSE(model->isEditable());
  EXPECT_EQ(coordinator->managedObjectModel(), model);
}

TEST_F(ObjectGraphTest, InMemoryStoreHasTypeUUIDAndAnyURL) {
  const Ref<NSDictionary> metadata = coordinator->metadataForPersistentStore(store);
  EXPECT_EQ(Boxing<QString>::unbox(metadata->objectForKey(u"NSStoreType"_qs)), u"InMemory"_qs);
  const QString uuid = store->identifier();
  EXPECT_EQ(uuid.size(), 36);
  EXPECT_EQ(uuid, uuid.toUpper());
  const Ref<NSURL> memory = NSURL::URLWithString(u"memory://x"_qs);
  Ref<NSPersistentStore> second = coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(
      NSInMemoryStoreType, QString(), memory, nullptr, nullptr);
  ASSERT_TRUE(second);
  EXPECT_NE(second->identifier(), uuid);
  EXPECT_EQ(coordinator->persistentStoreForURL(memory), second);
  EXPECT_EQ(coordinator->persistentStores()->count(), 2u);
}

TEST_F(ObjectGraphTest, UnknownTypeAndConfigurationsFail) {
  Ref<NSError> error;
  EXPECT_FALSE(coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(u"Nope"_qs, QString(), nullptr,
                                                                                    nullptr, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), NSPersistentStoreInvalidTypeError);
  EXPECT_FALSE(coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(NSInMemoryStoreType, u"Other"_qs,
                                                                                    nullptr, nullptr, &error));
  EXPECT_EQ(error->code(), NSPersistentStoreOperationError);
}

TEST_F(ObjectGraphTest, RegisteredStoreClassIsMadeByItsInitialiser) {
  NSPersistentStoreCoordinator::registerStoreClassForStoreType(OGTestRegisteredStore::classObject(), u"TestRegistered"_qs);
  Ref<NSPersistentStore> added = coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(
      u"TestRegistered"_qs, QString(), nullptr, nullptr, nullptr);
  NSPersistentStoreCoordinator::registerStoreClassForStoreType(nullptr, u"TestRegistered"_qs);
  ASSERT_TRUE(added);
  EXPECT_TRUE(added.as<OGTestRegisteredStore>());
  EXPECT_EQ(added->persistentStoreCoordinator(), coordinator);
  EXPECT_EQ(Boxing<QString>::unbox(added->metadata()->objectForKey(u"NSStoreType"_qs)), u"TestRegistered"_qs);
}

TEST_F(ObjectGraphTest, RemovedStoreLosesItsCoordinator) {
  Ref<NSError> error;
  EXPECT_TRUE(coordinator->removePersistentStoreError(store, &error));
  EXPECT_FALSE(store->persistentStoreCoordinator());
  EXPECT_EQ(coordinator->persistentStores()->count(), 0u);
  EXPECT_FALSE(coordinator->removePersistentStoreError(store, &error));
  EXPECT_EQ(error->code(), NSPersistentStoreOperationError);
}

TEST_F(ObjectGraphTest, MetadataIsSetThroughTheGate) {
  coordinator->setMetadataForPersistentStore(NSDictionary::of({{Id(u"custom"_qs), Id(u"value"_qs)}}), store);
  EXPECT_EQ(Boxing<QString>::unbox(coordinator->metadataForPersistentStore(store)->objectForKey(u"custom"_qs)),
            u"value"_qs);
}

TEST_F(ObjectGraphTest, GateIsEnteredInlineWhenAlreadyOnIt) {
  bool inner = false;
  coordinator->performBlockAndWait([&] {
    EXPECT_TRUE(coordinator->isRunningOnGate());
    coordinator->performBlockAndWait([&] { inner = true; });
    // Adding a store from inside the gate re-enters it.
    EXPECT_TRUE(coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(NSInMemoryStoreType, QString(),
                                                                                     nullptr, nullptr, nullptr));
  });
  EXPECT_TRUE(inner);
  EXPECT_FALSE(coordinator->isRunningOnGate());
}

TEST_F(ObjectGraphTest, URIsOfSavedAndTemporaryObjectsResolve) {
  Ref<NSManagedObject> person = insert(u"Person"_qs);
  const Ref<NSManagedObjectID> temporary = person->objectID();
  const Ref<NSManagedObjectID> parsedTemporary =
      coordinator->managedObjectIDForURIRepresentation(NSURL::URLWithString(temporary->URIString()));
  ASSERT_TRUE(parsedTemporary);
  EXPECT_TRUE(NS::isEqual(parsedTemporary, temporary));
  save();
  const Ref<NSManagedObjectID> permanent = person->objectID();
  EXPECT_FALSE(permanent->isTemporaryID());
  const Ref<NSManagedObjectID> parsed =
      coordinator->managedObjectIDForURIRepresentation(NSURL::URLWithString(permanent->URIString()));
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(NS::isEqual(parsed, permanent));
  EXPECT_EQ(context->objectWithID(parsed), person);
  EXPECT_FALSE(coordinator->managedObjectIDForURIRepresentation(
      NSURL::URLWithString(u"x-coredata://00000000-0000-0000-0000-000000000000/Person/p1"_qs)));
  EXPECT_FALSE(coordinator->managedObjectIDForURIRepresentation(NSURL::URLWithString(u"https://example.com/"_qs)));
}

}  // namespace
