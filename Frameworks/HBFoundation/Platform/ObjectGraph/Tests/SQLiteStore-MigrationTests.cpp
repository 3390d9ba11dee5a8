// SQLiteStore (Migration): stores moved into a new SQLite file and out of one.
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteStore-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/Tests/SQLiteStoreFixture.h"

#include <QDir>

namespace {

using ObjectGraphTesting::SQLiteStoreTest;

class SQLiteMigrationTest : public SQLiteStoreTest {
protected:
  void SetUp() override {
    model = ObjectGraphTesting::makeModel();
    coordinator = coordinatorWith(model);
    context = contextOver(coordinator);
  }
  // People with a partner, an employer and a project, saved into the store.
  void fill(const Ref<NSPersistentStore>& store) {
    auto insert = [&](const QString& entity) {
      Ref<NSManagedObject> o = NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(entity, context);
      context->assignObjectToPersistentStore(o, store);
      return o;
    };
    Ref<NSManagedObject> ada = insert(u"Person"_qs), bob = insert(u"Employee"_qs), acme = insert(u"Company"_qs),
                         plan = insert(u"Project"_qs), gone = insert(u"Person"_qs);
    ada->setValueForKey(Id(u"Ada"_qs), u"name"_qs);
    bob->setValueForKey(Id(u"Bob"_qs), u"name"_qs);
    bob->setValueForKey(NS::box(int64_t(12)), u"badge"_qs);
    ada->setValueForKey(Id(bob), u"partner"_qs);
    acme->setValueForKey(Id(u"Acme"_qs), u"name"_qs);
    acme->setValueForKey(Id(NSSet::of({Id(ada), Id(bob)})), u"employees"_qs);
    plan->setValueForKey(Id(u"Plan"_qs), u"title"_qs);
    plan->setValueForKey(Id(NSSet::of({Id(ada), Id(bob)})), u"members"_qs);
    saveContext(context);
    context->deleteObject(gone);  // a gap in the keys
    saveContext(context);
    coordinator->setMetadataForPersistentStore(NSDictionary::of({{Id(u"custom"_qs), Id(u"kept"_qs)}}), store);
    saveContext(context);
  }
  static Ref<NSManagedObject> fetchOne(const Ref<NSManagedObjectContext>& in, const QString& entity, const QString& format) {
    Ref<NSFetchRequest> request = NSFetchRequest::fetchRequestWithEntityName(entity);
    request->setPredicate(NSPredicate::predicateWithFormat(format));
    Ref<NSArray> found = in->executeFetchRequestError(request, nullptr);
    EXPECT_EQ(NS::count(found), 1u) << format.toStdString();
    return NS::count(found) == 1 ? found->objectAtIndex(0).as<NSManagedObject>() : nullptr;
  }
  // What a fresh context sees in the coordinator's stores: names, keys and relationships.
  static QStringList graph(const Ref<NSPersistentStoreCoordinator>& over) {
    Ref<NSManagedObjectContext> fresh = contextOver(over);
    Ref<NSManagedObject> ada = fetchOne(fresh, u"Person"_qs, u"name == 'Ada'"_qs);
    if (!ada) return {};
    Ref<NSManagedObject> bob = ada->valueForKey(u"partner"_qs).as<NSManagedObject>();
    Ref<NSManagedObject> acme = ada->valueForKey(u"employer"_qs).as<NSManagedObject>();
    Ref<NSManagedObject> plan = fetchOne(fresh, u"Project"_qs, u"title == 'Plan'"_qs);
    QStringList out;
    for (const Ref<NSManagedObject>& o : {ada, bob, acme, plan}) {
      out << u"%1/p%2"_qs.arg(o ? o->entity()->name() : u"nil"_qs).arg(o ? o->objectID()->key() : 0);
    }
    out << NS::unbox<QString>(bob->valueForKey(u"name"_qs)) << NS::description(bob->valueForKey(u"badge"_qs));
    out << QString::number(NS::count(acme->valueForKey(u"employees"_qs)))
        << QString::number(NS::count(plan->valueForKey(u"members"_qs)))
        << QString::number(NS::count(bob->valueForKey(u"projects"_qs)));
    return out;
  }

  Ref<NSManagedObjectModel> model;
  Ref<NSPersistentStoreCoordinator> coordinator;
  Ref<NSManagedObjectContext> context;
};

TEST_F(SQLiteMigrationTest, AnInMemoryStoreMovesIntoANewFileThatReopens) {
  const Ref<NSPersistentStore> source = coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(
      NSInMemoryStoreType, QString(), nullptr, nullptr, nullptr);
  fill(source);
  const QStringList before = graph(coordinator);
  Ref<NSError> error;
  const Ref<NSPersistentStore> moved = coordinator->migratePersistentStoreToURLOptionsWithTypeError(
      source, storeURL(), nullptr, NSSQLiteStoreType, &error);
  ASSERT_TRUE(moved) << NS::description(error).toStdString();
  EXPECT_EQ(moved->type(), QString(NSSQLiteStoreType));
  EXPECT_EQ(graph(coordinator), before);
  // Nothing but the store is left in the folder (no temporary file, no journal).
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList({u"store.sqlite"_qs}));
  // Reopened by another coordinator: the same rows, the new UUID, the caller's key.
  const Ref<NSPersistentStoreCoordinator> reopened = coordinatorWith(model);
  const Ref<NSPersistentStore> again = addStore(reopened, storeURL());
  ASSERT_TRUE(again);
  EXPECT_EQ(graph(reopened), before);
  EXPECT_EQ(again->identifier(), moved->identifier());
  EXPECT_NE(again->identifier(), source->identifier());
  EXPECT_EQ(NS::unbox<QString>(again->metadata()->objectForKey(u"custom"_qs)), u"kept"_qs);
  EXPECT_EQ(NS::unbox<QString>(again->metadata()->objectForKey(QString(NSStoreTypeKey))), QString(NSSQLiteStoreType));
}

TEST_F(SQLiteMigrationTest, AFileStoreMovesIntoMemoryAndToAnotherFile) {
  const Ref<NSPersistentStore> source = addStore(coordinator, storeURL());
  fill(source);
  const QStringList before = graph(coordinator);
  Ref<NSError> error;
  const Ref<NSURL> copyURL = NSURL::fileURLWithPath(folder.filePath(u"copy.sqlite"_qs));
  const Ref<NSPersistentStore> copy =
      coordinator->migratePersistentStoreToURLOptionsWithTypeError(source, copyURL, nullptr, NSSQLiteStoreType, &error);
  ASSERT_TRUE(copy) << NS::description(error).toStdString();
  EXPECT_EQ(graph(coordinator), before);
  // The source was removed and closed; its object lives on for the IDs that name it.
  EXPECT_FALSE(source->persistentStoreCoordinator());
  EXPECT_FALSE(source.as<objectgraph::SQLiteStore>()->connection());
  const Ref<NSPersistentStore> inMemory = coordinator->migratePersistentStoreToURLOptionsWithTypeError(
      copy, NSURL::URLWithString(u"memory://copy"_qs), nullptr, NSInMemoryStoreType, &error);
  ASSERT_TRUE(inMemory) << NS::description(error).toStdString();
  EXPECT_EQ(graph(coordinator), before);
  EXPECT_EQ(coordinator->persistentStoreList(), std::vector<Ref<NSPersistentStore>>{inMemory});
}

TEST_F(SQLiteMigrationTest, AnExistingTargetFileIsLeftAlone) {
  const Ref<NSPersistentStore> source = coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(
      NSInMemoryStoreType, QString(), nullptr, nullptr, nullptr);
  fill(source);
  {
    QFile existing(storePath());
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("another document");
  }
  Ref<NSError> error;
  EXPECT_FALSE(coordinator->migratePersistentStoreToURLOptionsWithTypeError(source, storeURL(), nullptr,
                                                                            NSSQLiteStoreType, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), NSMigrationError);
  EXPECT_EQ(ObjectGraphTesting::fileContents(storePath()), QByteArray("another document"));
  EXPECT_EQ(coordinator->persistentStoreList(), std::vector<Ref<NSPersistentStore>>{source});
}

}  // namespace
