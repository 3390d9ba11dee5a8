// NSPersistentStoreCoordinator(Migration): moving a store's rows into a new store at a URL.
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"
#include "HBFoundation/Platform/ObjectGraph/Tests/ObjectGraphFixture.h"

namespace {

using ObjectGraphTesting::ObjectGraphTest;

// Records what migration asks of the virtual add and remove.
class OGTestRecordingCoordinator : public NSPersistentStoreCoordinator {
  HB_OBJECT(OGTestRecordingCoordinator, NSPersistentStoreCoordinator)
public:
  Ref<NSPersistentStore> addPersistentStoreWithTypeConfigurationURLOptionsError(const QString& storeType,
                                                                                const QString& configuration,
                                                                                const Ref<NSURL>& url,
                                                                                const Ref<NSDictionary>& options,
                                                                                Ref<NSError>* error) override {
    calls.push_back(u"add with %1 stores"_qs.arg(persistentStoreList().size()));
    return super::addPersistentStoreWithTypeConfigurationURLOptionsError(storeType, configuration, url, options, error);
  }
  bool removePersistentStoreError(const Ref<NSPersistentStore>& store, Ref<NSError>* error) override {
    calls.push_back(u"remove"_qs);
    return super::removePersistentStoreError(store, error);
  }
  QStringList calls;

protected:
  OGTestRecordingCoordinator() = default;
};

// A store type that cannot take rows (the base importRows).
class OGTestNoImportStore : public NSPersistentStore {
  HB_OBJECT(OGTestNoImportStore, NSPersistentStore)
public:
  QString type() const override { return u"TestNoImport"_qs; }

protected:
  OGTestNoImportStore() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(OGTestRecordingCoordinator, NSPersistentStoreCoordinator) {}
HB_IMPLEMENT_CLASS(OGTestNoImportStore, NSPersistentStore) {}

namespace {

class MigrationTest : public ObjectGraphTest {
protected:
  void SetUp() override {
    model = ObjectGraphTesting::makeModel();
    coordinator = OGTestRecordingCoordinator::alloc()->initWithManagedObjectModel(model);
    ASSERT_TRUE(coordinator);
    store = coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(NSInMemoryStoreType, QString(), nullptr,
                                                                                 nullptr, nullptr);
    context = newContext();
    // A small graph: relationships of each kind, a sub-entity, a caller's metadata key.
    Ref<NSManagedObject> ada = person(u"Ada"_qs), bob = person(u"Bob"_qs, u"Employee"_qs);
    ada->setValueForKey(Id(bob), u"partner"_qs);
    Ref<NSManagedObject> acme = insert(u"Company"_qs);
    acme->setValueForKey(Id(u"Acme"_qs), u"name"_qs);
    acme->setValueForKey(Id(NSSet::of({Id(ada), Id(bob)})), u"employees"_qs);
    Ref<NSManagedObject> plan = insert(u"Project"_qs);
    plan->setValueForKey(Id(u"Plan"_qs), u"title"_qs);
    plan->setValueForKey(Id(NSSet::of({Id(ada), Id(bob)})), u"members"_qs);
    Ref<NSManagedObject> gone = person(u"Gone"_qs);
    save();
    context->deleteObject(gone);  // leaves a gap in the keys
    save();
    coordinator->setMetadataForPersistentStore(NSDictionary::of({{Id(u"custom"_qs), Id(u"kept"_qs)}}), store);
    keys = keysOf(context);
    recording()->calls.clear();
  }
  Ref<NSManagedObject> person(const QString& name, const QString& entity = u"Person"_qs) {
    Ref<NSManagedObject> p = insert(entity);
    p->setValueForKey(Id(name), u"name"_qs);
    return p;
  }
  Ref<NSManagedObject> fetchOne(const Ref<NSManagedObjectContext>& in, const QString& entity, const QString& format) {
    Ref<NSFetchRequest> request = NSFetchRequest::fetchRequestWithEntityName(entity);
    request->setPredicate(NSPredicate::predicateWithFormat(format));
    Ref<NSArray> found = in->executeFetchRequestError(request, nullptr);
    EXPECT_EQ(NS::count(found), 1u) << format.toStdString();
    return NS::count(found) == 1 ? found->objectAtIndex(0).as<NSManagedObject>() : nullptr;
  }
  // Entity name and name → key of every saved object.
  std::map<QString, int64_t> keysOf(const Ref<NSManagedObjectContext>& in) {
    std::map<QString, int64_t> out;
    for (const QString& entity : {u"Person"_qs, u"Company"_qs, u"Project"_qs}) {
      Ref<NSArray> all = in->executeFetchRequestError(NSFetchRequest::fetchRequestWithEntityName(entity), nullptr);
      for (const Id& x : NS::enumerable(all)) {
        Ref<NSManagedObject> o = x.as<NSManagedObject>();
        const QString name = NS::unbox<QString>(o->valueForKey(entity == u"Project"_qs ? u"title"_qs : u"name"_qs));
        out[o->entity()->name() + u"/"_qs + name] = o->objectID()->key();
      }
    }
    return out;
  }
  Ref<NSPersistentStore> migrate(const QString& type, Ref<NSError>* error = nullptr) {
    return coordinator->migratePersistentStoreToURLOptionsWithTypeError(store, NSURL::URLWithString(u"memory://copy"_qs),
                                                                        nullptr, type, error);
  }
  OGTestRecordingCoordinator* recording() { return static_cast<OGTestRecordingCoordinator*>(coordinator.get()); }
  std::map<QString, int64_t> keys;
};

TEST_F(MigrationTest, InMemoryStoreMovesWithKeysRelationshipsAndCallerKeys) {
  const Ref<NSManagedObject> old = fetchOne(context, u"Person"_qs, u"name == 'Ada'"_qs);
  Ref<NSError> error;
  const Ref<NSPersistentStore> moved = migrate(NSInMemoryStoreType, &error);
  ASSERT_TRUE(moved) << NS::description(error).toStdString();
  EXPECT_EQ(recording()->calls, QStringList({u"add with 1 stores"_qs, u"remove"_qs}));
  EXPECT_EQ(coordinator->persistentStoreList(), std::vector<Ref<NSPersistentStore>>{moved});
  EXPECT_FALSE(store->persistentStoreCoordinator());
  EXPECT_TRUE(old->isFault());  // the calling context's objects of the source are invalidated
  EXPECT_TRUE(NS::isEqual(moved->URL(), NSURL::URLWithString(u"memory://copy"_qs)));
  // Metadata: the new store's own UUID, the source's other keys, stamped.
  EXPECT_NE(moved->identifier(), store->identifier());
  EXPECT_EQ(NS::unbox<QString>(moved->metadata()->objectForKey(u"custom"_qs)), u"kept"_qs);
  EXPECT_EQ(NS::unbox<QString>(moved->metadata()->objectForKey(QString(NSStoreUUIDKey))), moved->identifier());
  EXPECT_TRUE(NS::isEqual(moved->metadata()->objectForKey(QString(NSStoreModelVersionHashesKey)),
                          model->entityVersionHashesByName()));
  // A new context sees the same objects under the same keys, relationships included.
  Ref<NSManagedObjectContext> fresh = newContext();
  EXPECT_EQ(keysOf(fresh), keys);
  Ref<NSManagedObject> ada = fetchOne(fresh, u"Person"_qs, u"name == 'Ada'"_qs);
  ASSERT_TRUE(ada);
  EXPECT_EQ(ada->objectID()->persistentStore(), moved);
  Ref<NSManagedObject> bob = ada->valueForKey(u"partner"_qs).as<NSManagedObject>();
  ASSERT_TRUE(bob);
  EXPECT_EQ(bob->entity()->name(), u"Employee"_qs);
  EXPECT_EQ(bob->objectID()->persistentStore(), moved);
  EXPECT_EQ(bob->valueForKey(u"partner"_qs).as<NSManagedObject>(), ada);
  Ref<NSManagedObject> acme = ada->valueForKey(u"employer"_qs).as<NSManagedObject>();
  ASSERT_TRUE(acme);
  EXPECT_TRUE(related(acme, u"employees"_qs)->isEqualToSet(NSSet::of({Id(ada), Id(bob)})));
  Ref<NSManagedObject> plan = fetchOne(fresh, u"Project"_qs, u"title == 'Plan'"_qs);
  EXPECT_TRUE(related(plan, u"members"_qs)->isEqualToSet(NSSet::of({Id(ada), Id(bob)})));
  EXPECT_TRUE(related(ada, u"projects"_qs)->isEqualToSet(NSSet::of({Id(plan)})));
  // New keys continue after the copied ones, never reusing them.
  context = fresh;
  Ref<NSManagedObject> later = person(u"Later"_qs);
  save();
  int64_t largest = 0;
  for (const auto& [name, key] : keys) largest = std::max(largest, key);
  EXPECT_GT(later->objectID()->key(), largest);
}

TEST_F(MigrationTest, FailuresLeaveTheSourceAsItWas) {
  NSPersistentStoreCoordinator::registerStoreClassForStoreType(OGTestNoImportStore::classObject(), u"TestNoImport"_qs);
  const Ref<NSPersistentStoreCoordinator> other = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
  struct Row {
    const char* name;
    std::function<Ref<NSPersistentStore>(Ref<NSError>*)> migrate;
    int64_t code;
  };
  const Row rows[] = {
      {"another coordinator's store",
       [&](Ref<NSError>* e) {
         return other->migratePersistentStoreToURLOptionsWithTypeError(store, nullptr, nullptr, NSInMemoryStoreType, e);
       },
       NSPersistentStoreOperationError},
      {"unknown type", [&](Ref<NSError>* e) { return migrate(u"Nope"_qs, e); }, NSPersistentStoreInvalidTypeError},
      {"target cannot take rows", [&](Ref<NSError>* e) { return migrate(u"TestNoImport"_qs, e); }, NSMigrationError},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<NSError> error;
    EXPECT_FALSE(row.migrate(&error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), row.code);
    EXPECT_EQ(coordinator->persistentStoreList(), std::vector<Ref<NSPersistentStore>>{store});
    EXPECT_EQ(store->persistentStoreCoordinator(), coordinator);
    EXPECT_EQ(keysOf(newContext()), keys);
  }
  NSPersistentStoreCoordinator::registerStoreClassForStoreType(nullptr, u"TestNoImport"_qs);
}

}  // namespace
