// SQLiteStore saves: keys of new rows and row-version conflicts between coordinators of one
// file, refusals (read-only stores, transformable values), a store moved with setURL, and saves
// failing half way through an injected I/O error.
#include "HBFoundation/Platform/ObjectGraph/Tests/SQLiteStoreFixture.h"

#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteMetadata-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteStore-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/Tests/SQLiteTestVFS.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"

#include <QFileInfo>

#include <map>

#include <sqlite3.h>

using namespace ObjectGraphTesting;
using objectgraph::SQLiteTestVFS;
using objectgraph::VFSFile;
using objectgraph::VFSOperation;

namespace {

Ref<NSManagedObject> insertCompany(const Ref<NSManagedObjectContext>& context, const QString& name) {
  Ref<NSManagedObject> company = NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Company"_qs, context);
  company->setValueForKey(Id(name), u"name"_qs);
  return company;
}

Ref<NSManagedObject> sameObject(const Ref<NSManagedObjectContext>& context, const Ref<NSManagedObject>& object) {
  return context->objectWithID(context->persistentStoreCoordinator()->managedObjectIDForURIRepresentation(
      object->objectID()->URIRepresentation()));
}

// MARK: Keys

// Two coordinators with the file open take turns inserting companies and employees (keys of
// the Person tree come from its root): keys are taken in each save's transaction above what
// the other wrote, so every save succeeds and every saved ID names its own row.
TEST_F(SQLiteStoreTest, TwoCoordinatorsOnOneFileBothInsert) {
  Ref<NSPersistentStoreCoordinator> coordinators[2] = {coordinatorWith(makeModel()), coordinatorWith(makeModel())};
  Ref<NSManagedObjectContext> contexts[2];
  for (int side = 0; side < 2; ++side) {
    ASSERT_TRUE(addStore(coordinators[side], storeURL()));
    contexts[side] = contextOver(coordinators[side]);
  }
  std::map<QString, std::map<int64_t, QString>> saved;  // table, key: name
  for (int round = 0; round < 200; ++round) {
    for (int side = 0; side < 2; ++side) {
      std::vector<Ref<NSManagedObject>> made;
      for (int i = 0; i < 5; ++i) {
        const QString name = QStringLiteral("%1-%2-%3").arg(side).arg(round).arg(i);
        made.push_back(i == 4 ? NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(
                                    u"Employee"_qs, contexts[side])
                              : insertCompany(contexts[side], name));
        made.back()->setValueForKey(Id(name), u"name"_qs);
      }
      ASSERT_TRUE(saveContext(contexts[side])) << "round " << round << ", side " << side;
      for (const Ref<NSManagedObject>& o : made) {
        const QString table = o->entity()->name() == u"Company"_qs ? u"ZCOMPANY"_qs : u"ZPERSON"_qs;
        EXPECT_TRUE(saved[table].emplace(o->objectID()->key(), Boxing<QString>::unbox(o->valueForKey(u"name"_qs))).second);
      }
    }
  }
  for (const auto& [table, rows] : saved) {
    std::vector<QStringList> expected;
    for (const auto& [key, name] : rows) expected.push_back({QString::number(key), name});
    EXPECT_EQ(query(u"SELECT Z_PK, ZNAME FROM %1 ORDER BY Z_PK"_qs.arg(table)), expected) << table.toStdString();
    EXPECT_EQ(query(u"SELECT Z_MAX >= %1 FROM Z_PRIMARYKEY WHERE Z_NAME='%2'"_qs.arg(rows.rbegin()->first).arg(
                  table == u"ZCOMPANY"_qs ? u"Company"_qs : u"Person"_qs)),
              (std::vector<QStringList>{{u"1"_qs}}));
  }
  EXPECT_EQ(saved[u"ZCOMPANY"_qs].size(), 1600u);
  EXPECT_EQ(saved[u"ZPERSON"_qs].size(), 400u);
}

// MARK: Conflicts

enum class Change { Update, Delete };

struct ConflictCase {
  const char* name;
  Change theirs;  // saved first, by another coordinator, after both read the row
  Change ours;
  bool conflicts;
};

void PrintTo(const ConflictCase& c, std::ostream* os) { *os << c.name; }

class SQLiteStoreConflict : public SQLiteStoreTest, public ::testing::WithParamInterface<ConflictCase> {};

// Each statement tests the version the context read: a row changed or deleted by another
// writer fails the whole save with 133020 (the new company of the same save is not written);
// deleting a row that is already gone is what the deletion wanted.
TEST_P(SQLiteStoreConflict, AChangedRowFailsTheWholeSave) {
  const ConflictCase& c = GetParam();
  Ref<NSPersistentStoreCoordinator> first = coordinatorWith(makeModel());
  ASSERT_TRUE(addStore(first, storeURL()));
  Ref<NSManagedObjectContext> ours = contextOver(first);
  Ref<NSManagedObject> acme = insertCompany(ours, u"Acme"_qs);
  ASSERT_TRUE(saveContext(ours));

  Ref<NSPersistentStoreCoordinator> second = coordinatorWith(makeModel());
  ASSERT_TRUE(addStore(second, storeURL()));
  Ref<NSManagedObjectContext> theirs = contextOver(second);
  Ref<NSManagedObject> theirAcme = sameObject(theirs, acme);
  EXPECT_EQ(Boxing<QString>::unbox(theirAcme->valueForKey(u"name"_qs)), u"Acme"_qs);
  if (c.theirs == Change::Update) theirAcme->setValueForKey(Id(u"Theirs"_qs), u"name"_qs);
  else theirs->deleteObject(theirAcme);
  ASSERT_TRUE(saveContext(theirs));

  if (c.ours == Change::Update) acme->setValueForKey(Id(u"Ours"_qs), u"name"_qs);
  else ours->deleteObject(acme);
  Ref<NSManagedObject> added = insertCompany(ours, u"Added"_qs);
  Ref<NSError> error;
  const bool saved = ours->saveError(&error);
  const QString expectedName = c.theirs == Change::Delete ? QString() : u"Theirs"_qs;
  if (c.conflicts) {
    EXPECT_FALSE(saved);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSManagedObjectMergeError) << NS::description(error).toStdString();
    EXPECT_TRUE(added->objectID()->isTemporaryID());
    EXPECT_TRUE(ours->hasChanges());
    EXPECT_EQ(query(u"SELECT count(*) FROM ZCOMPANY WHERE ZNAME='Added'"_qs), (std::vector<QStringList>{{u"0"_qs}}));
  } else {
    EXPECT_TRUE(saved) << NS::description(error).toStdString();
    EXPECT_FALSE(added->objectID()->isTemporaryID());
  }
  EXPECT_EQ(query(u"SELECT ZNAME FROM ZCOMPANY WHERE ZNAME != 'Added'"_qs),
            expectedName.isNull() ? std::vector<QStringList>{} : std::vector<QStringList>{{expectedName}});
}

INSTANTIATE_TEST_SUITE_P(Cases, SQLiteStoreConflict, ::testing::Values(
    ConflictCase{"UpdateAfterTheirUpdate", Change::Update, Change::Update, true},
    ConflictCase{"DeleteAfterTheirUpdate", Change::Update, Change::Delete, true},
    ConflictCase{"UpdateAfterTheirDelete", Change::Delete, Change::Update, true},
    ConflictCase{"DeleteAfterTheirDelete", Change::Delete, Change::Delete, false}),
    [](const ::testing::TestParamInfo<ConflictCase>& info) { return std::string(info.param.name); });

// MARK: Refusals

TEST_F(SQLiteStoreTest, AReadOnlyStoreReadsAndRefusesSaves) {
  {
    Ref<NSPersistentStoreCoordinator> coordinator = coordinatorWith(makeModel());
    ASSERT_TRUE(addStore(coordinator, storeURL()));
    Ref<NSManagedObjectContext> context = contextOver(coordinator);
    insertCompany(context, u"Acme"_qs);
    ASSERT_TRUE(saveContext(context));
  }
  const QByteArray before = fileContents(storePath());
  Ref<NSPersistentStoreCoordinator> coordinator = coordinatorWith(makeModel());
  ASSERT_TRUE(addStore(coordinator, storeURL(),
                       NSDictionary::of({{Id(QString(NSReadOnlyPersistentStoreOption)), NS::box(true)}})));
  Ref<NSManagedObjectContext> context = contextOver(coordinator);
  Ref<NSArray> companies =
      context->executeFetchRequestError(NSFetchRequest::fetchRequestWithEntityName(u"Company"_qs), nullptr);
  ASSERT_EQ(NS::count(companies), 1u);
  companies->objectAtIndex(0).as<NSManagedObject>()->setValueForKey(Id(u"Changed"_qs), u"name"_qs);
  Ref<NSError> error;
  EXPECT_FALSE(context->saveError(&error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), NSPersistentStoreSaveError);
  EXPECT_TRUE(NS::description(error).contains(u"read-only"_qs)) << NS::description(error).toStdString();
  EXPECT_EQ(fileContents(storePath()), before);
}

// No keyed archiver exists on the platform layer yet: a transformable value is refused rather
// than dropped; nil passes.
TEST_F(SQLiteStoreTest, TransformableValuesAreRefused) {
  objectgraph::ModelBuilder b;
  b.entity(u"Holder"_qs).attribute(u"payload"_qs, NSTransformableAttributeType);
  b.attribute(u"name"_qs, NSStringAttributeType);
  Ref<NSPersistentStoreCoordinator> coordinator = coordinatorWith(b.build());
  ASSERT_TRUE(addStore(coordinator, storeURL()));
  Ref<NSManagedObjectContext> context = contextOver(coordinator);
  Ref<NSManagedObject> holder = NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Holder"_qs, context);
  ASSERT_TRUE(saveContext(context));
  holder->setValueForKey(Id(NSData::dataWithData("bytes")), u"payload"_qs);
  Ref<NSError> error;
  EXPECT_FALSE(context->saveError(&error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), NSPersistentStoreSaveError);
  EXPECT_TRUE(NS::description(error).contains(u"keyed archiver"_qs)) << NS::description(error).toStdString();
}

// MARK: Moving the file

TEST_F(SQLiteStoreTest, SetURLReopensAtTheNewPath) {
  Ref<NSPersistentStoreCoordinator> coordinator = coordinatorWith(makeModel());
  Ref<NSPersistentStore> store = addStore(coordinator, storeURL());
  ASSERT_TRUE(store);
  Ref<NSManagedObjectContext> context = contextOver(coordinator);
  Ref<NSManagedObject> acme = insertCompany(context, u"Acme"_qs);
  ASSERT_TRUE(saveContext(context));
  const QString moved = folder.filePath(u"moved.sqlite"_qs);
  ASSERT_TRUE(QFile::rename(storePath(), moved));
  store->setURL(NSURL::fileURLWithPath(moved));
  acme->setValueForKey(Id(u"Moved"_qs), u"name"_qs);
  ASSERT_TRUE(saveContext(context));
  EXPECT_FALSE(QFileInfo::exists(storePath()));
  EXPECT_FALSE(QFileInfo::exists(storePath() + u"-journal"_qs));
  Ref<NSPersistentStoreCoordinator> reopened = coordinatorWith(makeModel());
  ASSERT_TRUE(addStore(reopened, NSURL::fileURLWithPath(moved)));
  Ref<NSManagedObjectContext> reading = contextOver(reopened);
  Ref<NSArray> companies =
      reading->executeFetchRequestError(NSFetchRequest::fetchRequestWithEntityName(u"Company"_qs), nullptr);
  ASSERT_EQ(NS::count(companies), 1u);
  EXPECT_EQ(Boxing<QString>::unbox(companies->objectAtIndex(0).as<NSManagedObject>()->valueForKey(u"name"_qs)), u"Moved"_qs);
}

// MARK: Injected failures

struct FailureCase {
  const char* name;
  VFSOperation operation;
  VFSFile file;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class SQLiteStoreInjectedFailure : public SQLiteStoreTest, public ::testing::WithParamInterface<FailureCase> {};

// Fails the first, second, … matching operation of one save until the save gets past it. Each
// failed save reports 134030 with SQLite's I/O error, leaves the file byte for byte as it was
// (after the next open rolls back what the failure left), and leaves the objects changed with
// temporary IDs in the context, so the same save can be tried again.
TEST_P(SQLiteStoreInjectedFailure, AFailedSaveChangesNothing) {
  const FailureCase& c = GetParam();
  objectgraph::SQLiteTestVFSScope disarmAtEnd;
  const Ref<NSDictionary> options =
      NSDictionary::of({{Id(QString(objectgraph::kSQLiteVFSOption)), Id(SQLiteTestVFS::name())}});
  Ref<NSPersistentStoreCoordinator> coordinator = coordinatorWith(makeModel());
  ASSERT_TRUE(addStore(coordinator, storeURL(), options));
  Ref<NSManagedObjectContext> context = contextOver(coordinator);
  Ref<NSManagedObject> acme = insertCompany(context, u"Acme"_qs);
  ASSERT_TRUE(saveContext(context));

  acme->setValueForKey(Id(u"Renamed"_qs), u"name"_qs);
  std::vector<Ref<NSManagedObject>> added;
  for (int i = 0; i < 300; ++i) {  // enough rows for several pages
    Ref<NSManagedObject> person = NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Person"_qs, context);
    person->setValueForKey(Id(u"person %1 "_qs.arg(i).leftJustified(100, u'.')), u"name"_qs);
    person->setValueForKey(Id(acme), u"employer"_qs);
    added.push_back(person);
  }
  const QByteArray before = fileContents(storePath());
  int failures = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_LT(n, 500) << "the save never got past the injected failure";
    SQLiteTestVFS::failAt({c.operation, c.file, n});
    Ref<NSError> error;
    const bool saved = context->saveError(&error);
    const bool fired = SQLiteTestVFS::fired();
    SQLiteTestVFS::disarm();
    if (!fired) {
      ASSERT_TRUE(saved) << NS::description(error).toStdString();
      break;
    }
    ++failures;
    ASSERT_FALSE(saved) << "the save reported success over a failed operation";
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSPersistentStoreSaveError);
    EXPECT_TRUE(NS::description(error).contains(u"disk I/O error"_qs)) << NS::description(error).toStdString();
    EXPECT_TRUE(context->hasChanges());
    EXPECT_TRUE(added.front()->objectID()->isTemporaryID());
    EXPECT_TRUE(acme->isUpdated());
    // Opened as the next process would: a journal the failure left hot rolls back.
    ASSERT_TRUE(objectgraph::SQLiteMetadata::readFromFile(storePath(), Ref<NSDictionary>(), nullptr));
    ASSERT_EQ(fileContents(storePath()), before) << "the file differs after a failed save";
  }
  EXPECT_GT(failures, 0) << "no operation of the save matched";
  EXPECT_FALSE(context->hasChanges());
  EXPECT_EQ(query(u"SELECT count(*), min(ZEMPLOYER), max(ZEMPLOYER) FROM ZPERSON"_qs),
            (std::vector<QStringList>{{u"300"_qs, u"1"_qs, u"1"_qs}}));
  EXPECT_EQ(query(u"SELECT ZNAME, Z_OPT FROM ZCOMPANY"_qs), (std::vector<QStringList>{{u"Renamed"_qs, u"2"_qs}}));
  // Keys handed out to failed saves stay reserved: none is used twice, Z_MAX covers them all.
  const int64_t largest = added.back()->objectID()->key();
  EXPECT_EQ(largest, 300 * (failures + 1));
  EXPECT_EQ(query(u"SELECT Z_MAX FROM Z_PRIMARYKEY WHERE Z_NAME='Person'"_qs),
            (std::vector<QStringList>{{QString::number(largest)}}));
  EXPECT_EQ(query(u"PRAGMA integrity_check"_qs), (std::vector<QStringList>{{u"ok"_qs}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, SQLiteStoreInjectedFailure, ::testing::Values(
    FailureCase{"JournalWrite", VFSOperation::Write, VFSFile::Journal},
    FailureCase{"JournalSync", VFSOperation::Sync, VFSFile::Journal},
    FailureCase{"DatabaseWrite", VFSOperation::Write, VFSFile::Database},
    FailureCase{"DatabaseSync", VFSOperation::Sync, VFSFile::Database},
    FailureCase{"JournalDelete", VFSOperation::Delete, VFSFile::Journal}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
