// NSPersistentStoreCoordinator: freezing, the gate, adding and removing stores, URLs, metadata
// stamping, several stores and URIs.
#include "HBFoundation/Platform/Dispatch/Group.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"
#include "HBFoundation/Platform/ObjectGraph/Tests/ObjectGraphFixture.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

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

// A store type whose stores all carry one UUID, as two opens of one file do; it counts the
// URL changes it is told of and whether they came through the gate.
class OGTestFixedUUIDStore : public NSPersistentStore {
  HB_OBJECT(OGTestFixedUUIDStore, NSPersistentStore)
public:
  static constexpr const char16_t* uuid = u"4A1F6C1E-2B3D-4E5F-8A9B-0C1D2E3F4A5B";
  QString type() const override { return u"TestFixedUUID"_qs; }
  bool loadMetadata(Ref<NSError>* error) override {
    if (!super::loadMetadata(error)) return false;
    setIdentifier(QString::fromUtf16(uuid));
    return true;
  }
  void setURL(const Ref<NSURL>& url) override {
    const Ref<NSPersistentStoreCoordinator> c = persistentStoreCoordinator();
    urlChangesOnGate += c && c->isRunningOnGate();
    super::setURL(url);
  }
  int urlChangesOnGate = 0;

protected:
  OGTestFixedUUIDStore() = default;
};

// A model whose version identifiers may change after freezing, as the HB model's do while it
// overwrites them.
class OGTestVersionedModel : public NSManagedObjectModel {
  HB_OBJECT(OGTestVersionedModel, NSManagedObjectModel)
public:
  Ref<NSSet> versionIdentifiers() const override { return current; }
  Ref<NSSet> current = NSSet::of({Id(u"V1"_qs)});

protected:
  OGTestVersionedModel() = default;
};

class FixedUUIDStoreTest : public ObjectGraphTest {
protected:
  void SetUp() override {
    ObjectGraphTest::SetUp();
    NSPersistentStoreCoordinator::registerStoreClassForStoreType(OGTestFixedUUIDStore::classObject(),
                                                                 u"TestFixedUUID"_qs);
  }
  void TearDown() override { NSPersistentStoreCoordinator::registerStoreClassForStoreType(nullptr, u"TestFixedUUID"_qs); }
  Ref<NSPersistentStore> addFixed(const Ref<NSPersistentStoreCoordinator>& to, Ref<NSError>* error = nullptr) {
    return to->addPersistentStoreWithTypeConfigurationURLOptionsError(u"TestFixedUUID"_qs, QString(), nullptr, nullptr,
                                                                      error);
  }
};

}  // namespace

HB_IMPLEMENT_CLASS(OGTestRegisteredStore, NSPersistentStore) {}
HB_IMPLEMENT_CLASS(OGTestFixedUUIDStore, NSPersistentStore) {}
HB_IMPLEMENT_CLASS(OGTestVersionedModel, NSManagedObjectModel) {}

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

TEST_F(FixedUUIDStoreTest, TheSameStoreTwiceIsRefused) {
  const Ref<NSPersistentStore> first = addFixed(coordinator);
  ASSERT_TRUE(first);
  Ref<NSError> error;
  EXPECT_FALSE(addFixed(coordinator, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), NSCocoaErrorDomain);
  EXPECT_EQ(error->code(), NSPersistentStoreOpenError);
  const Ref<NSException> exception = error->userInfo()->objectForKey(u"NSUnderlyingException"_qs).as<NSException>();
  ASSERT_TRUE(exception);
  EXPECT_EQ(exception->reason(), u"Can't add the same store twice"_qs);
  EXPECT_EQ(coordinator->persistentStores()->count(), 2u);  // the fixture's store and the first
  // Once the first has left, the UUID is free again; another coordinator never minded it.
  const Ref<NSPersistentStoreCoordinator> other = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
  EXPECT_TRUE(addFixed(other));
  ASSERT_TRUE(coordinator->removePersistentStoreError(first, nullptr));
  EXPECT_TRUE(addFixed(coordinator));
}

TEST_F(FixedUUIDStoreTest, SetURLGoesThroughTheGateToTheStoresOwnCoordinatorOnly) {
  const Ref<NSPersistentStore> fixed = addFixed(coordinator);
  const Ref<NSPersistentStoreCoordinator> other = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
  const Ref<NSURL> moved = NSURL::fileURLWithPath(u"/tmp/moved/store.sqlite"_qs);
  EXPECT_FALSE(other->setURLForPersistentStore(moved, fixed));
  EXPECT_FALSE(coordinator->setURLForPersistentStore(moved, nullptr));
  EXPECT_FALSE(fixed->URL());
  EXPECT_TRUE(coordinator->setURLForPersistentStore(moved, fixed));
  EXPECT_EQ(fixed.as<OGTestFixedUUIDStore>()->urlChangesOnGate, 1);
  EXPECT_EQ(coordinator->URLForPersistentStore(fixed), moved);
  EXPECT_EQ(coordinator->persistentStoreForURL(moved), fixed);
}

TEST_F(ObjectGraphTest, StoresAreFoundByStandardisedFilePaths) {
  const Ref<NSURL> file = NSURL::fileURLWithPath(u"/tmp/projects/plan.sqlite"_qs);
  const Ref<NSURL> memory = NSURL::URLWithString(u"memory://plan"_qs);
  Ref<NSPersistentStore> onFile = coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(
      NSInMemoryStoreType, QString(), file, nullptr, nullptr);
  Ref<NSPersistentStore> inMemory = coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(
      NSInMemoryStoreType, QString(), memory, nullptr, nullptr);
  struct Row {
    const char* name;
    Ref<NSURL> url;
    Ref<NSPersistentStore> expected;
  };
  const Row rows[] = {
      {"same URL", file, onFile},
      {"dot segments", NSURL::URLWithString(u"file:///tmp/./projects/x/../plan.sqlite"_qs), onFile},
      {"repeated slashes", NSURL::URLWithString(u"file:///tmp//projects///plan.sqlite"_qs), onFile},
      {"other file", NSURL::fileURLWithPath(u"/tmp/projects/plan.sqlite-journal"_qs), nullptr},
      {"other folder", NSURL::fileURLWithPath(u"/tmp/plan.sqlite"_qs), nullptr},
      {"not a file URL, equal", NSURL::URLWithString(u"memory://plan"_qs), inMemory},
      {"not a file URL, other", NSURL::URLWithString(u"memory://other"_qs), nullptr},
      {"nil", nullptr, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(coordinator->persistentStoreForURL(row.url), row.expected);
  }
}

TEST_F(ObjectGraphTest, FrameworkKeysAreStampedOnNewStoresAndOnMetadataSetThroughTheCoordinator) {
  // Built into a model whose identifiers change after freezing, as the HB model's may.
  Ref<OGTestVersionedModel> versioned = OGTestVersionedModel::alloc()->init().as<OGTestVersionedModel>();
  Ref<NSManagedObjectModel> built = ObjectGraphTesting::makeModel();
  const Ref<NSArray> entities = built->entities();
  built->setEntities(NSArray::array());
  versioned->setEntities(entities);
  const Ref<NSPersistentStoreCoordinator> c = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(versioned);
  ASSERT_TRUE(c);
  const Ref<NSPersistentStore> s =
      c->addPersistentStoreWithTypeConfigurationURLOptionsError(NSInMemoryStoreType, QString(), nullptr, nullptr, nullptr);
  const QString uuid = s->identifier();
  auto expectStamped = [&](const Ref<NSDictionary>& m, const QString& identifier) {
    EXPECT_EQ(NS::unbox<QString>(m->objectForKey(QString(NSStoreTypeKey))), u"InMemory"_qs);
    EXPECT_EQ(NS::unbox<QString>(m->objectForKey(QString(NSStoreUUIDKey))), uuid);
    EXPECT_TRUE(NS::isEqual(m->objectForKey(QString(NSStoreModelVersionHashesKey)), versioned->entityVersionHashesByName()));
    EXPECT_TRUE(NS::isEqual(m->objectForKey(QString(NSStoreModelVersionHashesVersionKey)), NS::box(1)));
    EXPECT_TRUE(NS::isEqual(m->objectForKey(QString(NSPersistenceFrameworkVersionKey)), NS::box(526)));
    EXPECT_TRUE(NS::isEqual(m->objectForKey(QString(NSStoreModelVersionIdentifiersKey)),
                            NSArray::of({Id(identifier)})));
  };
  {
    SCOPED_TRACE("made");
    expectStamped(s->metadata(), u"V1"_qs);
  }
  {
    SCOPED_TRACE("set through the coordinator");
    versioned->current = NSSet::of({Id(u"V2"_qs)});
    c->setMetadataForPersistentStore(NSDictionary::of({{Id(u"custom"_qs), Id(u"value"_qs)},
                                                       {Id(QString(NSStoreTypeKey)), Id(u"Forged"_qs)},
                                                       {Id(QString(NSStoreUUIDKey)), Id(u"forged"_qs)}}),
                                     s);
    const Ref<NSDictionary> m = c->metadataForPersistentStore(s);
    expectStamped(m, u"V2"_qs);
    EXPECT_EQ(NS::unbox<QString>(m->objectForKey(u"custom"_qs)), u"value"_qs);
    EXPECT_EQ(s->identifier(), uuid);
  }
  {
    SCOPED_TRACE("store of another coordinator: untouched");
    coordinator->setMetadataForPersistentStore(NSDictionary::dictionary(), s);
    expectStamped(s->metadata(), u"V2"_qs);
  }
}

TEST_F(ObjectGraphTest, NewObjectsGoToTheFirstStoreUnlessAssigned) {
  const Ref<NSPersistentStore> second = coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(
      NSInMemoryStoreType, QString(), nullptr, nullptr, nullptr);
  const Ref<NSEntityDescription> person = model->entityNamed(u"Person"_qs);
  EXPECT_EQ(coordinator->firstStoreForEntity(person.get()), store);
  Ref<NSManagedObject> plain = insert(u"Person"_qs), assigned = insert(u"Person"_qs);
  context->assignObjectToPersistentStore(assigned, second);
  save();
  EXPECT_EQ(plain->objectID()->persistentStore(), store);
  EXPECT_EQ(assigned->objectID()->persistentStore(), second);
  // Each store holds only its own row.
  for (const auto& [s, expected] : {std::pair{store, plain}, std::pair{second, assigned}}) {
    const Ref<NSFetchRequest> request = NSFetchRequest::fetchRequestWithEntityName(u"Person"_qs);
    objectgraph::FetchRowsQuery query;
    query.entity = person.get();
    query.request = request.get();
    objectgraph::FetchRowsAnswer answer;
    ASSERT_TRUE(s->fetchRows(query, answer, nullptr));
    const std::vector<objectgraph::RowRef>& rows = answer.rows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->key, expected->objectID()->key());
  }
  ASSERT_TRUE(coordinator->removePersistentStoreError(store, nullptr));
  EXPECT_EQ(coordinator->firstStoreForEntity(person.get()), second);
}

TEST_F(ObjectGraphTest, AssigningNeedsANewObjectAndAStoreOfTheCoordinator) {
  const Ref<NSPersistentStoreCoordinator> other = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
  const Ref<NSPersistentStore> foreign =
      other->addPersistentStoreWithTypeConfigurationURLOptionsError(NSInMemoryStoreType, QString(), nullptr, nullptr, nullptr);
  Ref<NSManagedObject> saved = insert(u"Person"_qs);
  save();
  Ref<NSManagedObject> fresh = insert(u"Person"_qs);
  EXPECT_EQ(HB::Testing::raisedName([&] { context->assignObjectToPersistentStore(saved, store); }),
            QString(NSInvalidArgumentException));
  EXPECT_EQ(HB::Testing::raisedName([&] { context->assignObjectToPersistentStore(fresh, foreign); }),
            QString(NSInvalidArgumentException));
  EXPECT_EQ(HB::Testing::raisedName([&] { context->assignObjectToPersistentStore(fresh, nullptr); }),
            QString(NSInvalidArgumentException));
  EXPECT_FALSE(fresh->objectID()->persistentStore());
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
}

TEST_F(ObjectGraphTest, URIsNameOnlyThisCoordinatorsStoresAndModel) {
  const Ref<NSPersistentStore> second = coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(
      NSInMemoryStoreType, QString(), nullptr, nullptr, nullptr);
  const Ref<NSPersistentStore> leaving = coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(
      NSInMemoryStoreType, QString(), nullptr, nullptr, nullptr);
  const Ref<NSPersistentStoreCoordinator> other = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
  const Ref<NSPersistentStore> foreign =
      other->addPersistentStoreWithTypeConfigurationURLOptionsError(NSInMemoryStoreType, QString(), nullptr, nullptr, nullptr);
  const QString leavingURI = u"x-coredata://%1/Person/p3"_qs.arg(leaving->identifier());
  ASSERT_TRUE(coordinator->removePersistentStoreError(leaving, nullptr));
  struct Row {
    const char* name;
    QString uri;
    Ref<NSPersistentStore> store;  // expected for permanent IDs
    const char* entity;            // nullptr: no ID
  };
  const Row rows[] = {
      {"first store", u"x-coredata://%1/Person/p1"_qs.arg(store->identifier()), store, "Person"},
      {"second store, sub-entity", u"x-coredata://%1/Employee/p42"_qs.arg(second->identifier()), second, "Employee"},
      {"temporary", u"x-coredata:///Folder/t%1"_qs.arg(u"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"_qs), nullptr, "Folder"},
      {"removed store", leavingURI, nullptr, nullptr},
      {"another coordinator's store", u"x-coredata://%1/Person/p1"_qs.arg(foreign->identifier()), nullptr, nullptr},
      {"unknown entity", u"x-coredata://%1/Nobody/p1"_qs.arg(store->identifier()), nullptr, nullptr},
      {"key zero", u"x-coredata://%1/Person/p0"_qs.arg(store->identifier()), nullptr, nullptr},
      {"query", u"x-coredata://%1/Person/p1?x=1"_qs.arg(store->identifier()), nullptr, nullptr},
      {"further path", u"x-coredata://%1/Person/p1/x"_qs.arg(store->identifier()), nullptr, nullptr},
      {"temporary with a store part", u"x-coredata://%1/Folder/t0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"_qs.arg(store->identifier()), nullptr, nullptr},
      {"reference form", u"x-coredata://%1/Person/rabc"_qs.arg(store->identifier()), nullptr, nullptr},
      {"other scheme", u"https://example.com/Person/p1"_qs, nullptr, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSManagedObjectID> id = coordinator->managedObjectIDForURIRepresentation(NSURL::URLWithString(row.uri));
    if (!row.entity) {
      EXPECT_FALSE(id) << NS::description(id).toStdString();
      continue;
    }
    ASSERT_TRUE(id);
    EXPECT_EQ(id->entity()->name(), QString::fromUtf8(row.entity));
    EXPECT_EQ(id->persistentStore(), row.store);
    EXPECT_EQ(id->URIString(), row.uri);
  }
  EXPECT_FALSE(coordinator->managedObjectIDForURIRepresentation(nullptr));
}

}  // namespace
