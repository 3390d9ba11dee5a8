// SQLiteStore files read with plain SQL (names, keys, metadata, model cache, journal and change
// counter), files that are no store of this model, and the class-level metadata.
#include "HBFoundation/Platform/ObjectGraph/Tests/SQLiteStoreFixture.h"

#include "HBFoundation/Platform/ObjectGraph/ModelCacheWriter-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteModelCache-Internal.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"

#include <QFileInfo>
#include <QtEndian>

#include <functional>

using namespace ObjectGraphTesting;

namespace {

// The change counter at header offset 24 (big-endian), which a package compares to notice
// other writers: raised by every commit.
uint32_t changeCounter(const QString& path) {
  const QByteArray header = fileContents(path).left(28);
  return header.size() == 28 ? qFromBigEndian<uint32_t>(header.constData() + 24) : 0;
}

Ref<NSDictionary> pragmas(const QString& journalMode) {
  return NSDictionary::of({{Id(QString(NSSQLitePragmasOption)), Id(NSDictionary::of({{u"journal_mode"_qs, Id(journalMode)}}))}});
}

// MARK: Layout read with plain SQL

TEST_F(SQLiteStoreTest, ANewFileHasTheLayoutOthersReadWithPlainSQL) {
  Ref<NSManagedObjectModel> model = makeModel();
  model->setVersionIdentifiers(NSSet::of({Id(u"V2"_qs), Id(u"V1"_qs)}));
  Ref<NSPersistentStoreCoordinator> coordinator = coordinatorWith(model);
  Ref<NSPersistentStore> store = addStore(coordinator, storeURL());
  ASSERT_TRUE(store);
  EXPECT_EQ(store->type(), u"SQLite"_qs);

  const std::vector<QStringList> tables =
      query(u"SELECT name FROM sqlite_schema WHERE type='table' ORDER BY name"_qs);
  QStringList names;
  for (const QStringList& row : tables) names.append(row.front());
  EXPECT_EQ(names, QStringList({u"ZCHECKED"_qs, u"ZCOMPANY"_qs, u"ZFOLDER"_qs, u"ZITEM"_qs, u"ZPERSON"_qs,
                                u"ZPROJECT"_qs, u"ZTAG"_qs, u"ZVAULT"_qs, u"Z_5PROJECTS"_qs, u"Z_METADATA"_qs,
                                u"Z_MODELCACHE"_qs, u"Z_PRIMARYKEY"_qs}));
  EXPECT_EQ(query(u"SELECT name FROM pragma_table_info('ZPERSON') ORDER BY cid"_qs),
            (std::vector<QStringList>{{u"Z_PK"_qs}, {u"Z_ENT"_qs}, {u"Z_OPT"_qs}, {u"ZNAME"_qs}, {u"ZAGE"_qs},
                                      {u"ZPARTNER"_qs}, {u"ZEMPLOYER"_qs}, {u"ZBADGE"_qs}}));
  EXPECT_EQ(query(u"SELECT name FROM pragma_table_info('Z_5PROJECTS') ORDER BY cid"_qs),
            (std::vector<QStringList>{{u"Z_5MEMBERS"_qs}, {u"Z_7PROJECTS"_qs}}));
  EXPECT_EQ(query(u"SELECT Z_ENT, Z_NAME, Z_SUPER, Z_MAX FROM Z_PRIMARYKEY ORDER BY Z_ENT"_qs),
            (std::vector<QStringList>{{u"1"_qs, u"Checked"_qs, u"0"_qs, u"0"_qs},
                                      {u"2"_qs, u"Company"_qs, u"0"_qs, u"0"_qs},
                                      {u"3"_qs, u"Folder"_qs, u"0"_qs, u"0"_qs},
                                      {u"4"_qs, u"Item"_qs, u"0"_qs, u"0"_qs},
                                      {u"5"_qs, u"Person"_qs, u"0"_qs, u"0"_qs},
                                      {u"6"_qs, u"Employee"_qs, u"5"_qs, u"0"_qs},
                                      {u"7"_qs, u"Project"_qs, u"0"_qs, u"0"_qs},
                                      {u"8"_qs, u"Tag"_qs, u"0"_qs, u"0"_qs},
                                      {u"9"_qs, u"Vault"_qs, u"0"_qs, u"0"_qs}}));
  EXPECT_EQ(query(u"PRAGMA quick_check"_qs), (std::vector<QStringList>{{u"ok"_qs}}));

  // Z_METADATA: one row, its UUID column following "NSStoreUUID", the list binary.
  auto connection = plainConnection();
  objectgraph::SQLiteStatementLease row = connection->statement(u"SELECT Z_UUID, Z_PLIST FROM Z_METADATA"_qs);
  ASSERT_EQ(row->step(), objectgraph::SQLiteStep::Row);
  const QByteArray plist = row->columnBlob(1);
  EXPECT_TRUE(plist.startsWith("bplist00"));
  const Ref<NSDictionary> metadata =
      NSPropertyListSerialization::propertyListWithDataOptionsFormatError(plist, NSPropertyListImmutable, nullptr, nullptr)
          .as<NSDictionary>();
  ASSERT_TRUE(metadata);
  const QString uuid = Boxing<QString>::unbox(metadata->objectForKey(u"NSStoreUUID"_qs));
  EXPECT_EQ(uuid.size(), 36);
  EXPECT_EQ(uuid, uuid.toUpper());
  EXPECT_EQ(row->columnText(0), uuid);
  EXPECT_EQ(store->identifier(), uuid);
  EXPECT_EQ(Boxing<QString>::unbox(metadata->objectForKey(u"NSStoreType"_qs)), u"SQLite"_qs);
  EXPECT_TRUE(NS::isEqual(metadata->objectForKey(u"NSStoreModelVersionIdentifiers"_qs),
                          Id(NSArray::of({Id(u"V1"_qs), Id(u"V2"_qs)}))));
  EXPECT_TRUE(NS::isEqual(metadata->objectForKey(u"NSStoreModelVersionHashes"_qs), Id(model->entityVersionHashesByName())));
  EXPECT_EQ(Boxing<int64_t>::unbox(metadata->objectForKey(u"NSStoreModelVersionHashesVersion"_qs)), 1);
  EXPECT_GE(Boxing<int64_t>::unbox(metadata->objectForKey(u"NSPersistenceFrameworkVersion"_qs)), 526);
  EXPECT_TRUE(NS::isEqual(Id(store->metadata()), Id(metadata)));

  // Z_MODELCACHE: the canonical JSON of the model, zlib-compressed.
  QByteArray json;
  ASSERT_TRUE(objectgraph::SQLiteModelCache::read(*connection, &json, nullptr));
  EXPECT_EQ(json, objectgraph::ModelCacheWriter::canonicalJSON(model.get()));
  EXPECT_TRUE(json.contains("\"table\":\"ZPERSON\""));
  EXPECT_FALSE(QFileInfo::exists(storePath() + u"-journal"_qs));
}

// A tree draws its keys from its root's Z_MAX: with 41 there, an Employee and then a Person get
// 42 and 43, and only the root's row changes. Each commit raises the header's change counter
// and leaves no journal.
TEST_F(SQLiteStoreTest, KeysOfATreeComeFromItsRootRow) {
  {
    Ref<NSPersistentStoreCoordinator> coordinator = coordinatorWith(makeModel());
    ASSERT_TRUE(addStore(coordinator, storeURL()));
  }
  {
    Ref<NSError> error;
    auto connection = objectgraph::SQLiteConnection::open(storePath(), objectgraph::SQLiteOpenMode::ReadWrite,
                                                          objectgraph::SQLiteOpenOptions{}, &error);
    ASSERT_TRUE(connection && connection->execute(u"UPDATE Z_PRIMARYKEY SET Z_MAX=41 WHERE Z_NAME='Person'"_qs));
  }
  Ref<NSPersistentStoreCoordinator> coordinator = coordinatorWith(makeModel());
  ASSERT_TRUE(addStore(coordinator, storeURL()));
  Ref<NSManagedObjectContext> context = contextOver(coordinator);
  Ref<NSManagedObject> employee = NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Employee"_qs, context);
  ASSERT_TRUE(context->obtainPermanentIDsForObjectsError(NSArray::of({Id(employee)}), nullptr));
  Ref<NSManagedObject> person = NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Person"_qs, context);
  ASSERT_TRUE(context->obtainPermanentIDsForObjectsError(NSArray::of({Id(person)}), nullptr));
  EXPECT_EQ(employee->objectID()->key(), 42);
  EXPECT_EQ(person->objectID()->key(), 43);

  const uint32_t before = changeCounter(storePath());
  ASSERT_TRUE(saveContext(context));
  EXPECT_EQ(changeCounter(storePath()), before + 1);
  EXPECT_FALSE(QFileInfo::exists(storePath() + u"-journal"_qs));
  EXPECT_EQ(query(u"SELECT Z_NAME, Z_MAX FROM Z_PRIMARYKEY WHERE Z_MAX != 0"_qs),
            (std::vector<QStringList>{{u"Person"_qs, u"43"_qs}}));
  EXPECT_EQ(query(u"SELECT Z_PK, Z_ENT, Z_OPT FROM ZPERSON ORDER BY Z_PK"_qs),
            (std::vector<QStringList>{{u"42"_qs, u"6"_qs, u"1"_qs}, {u"43"_qs, u"5"_qs, u"1"_qs}}));

  // Reserved keys count too, though never used: the next save writes them into Z_MAX.
  Ref<NSManagedObject> unused = NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Person"_qs, context);
  ASSERT_TRUE(context->obtainPermanentIDsForObjectsError(NSArray::of({Id(unused)}), nullptr));
  context->deleteObject(unused);
  person->setValueForKey(Id(u"changed"_qs), u"name"_qs);
  ASSERT_TRUE(saveContext(context));
  EXPECT_EQ(changeCounter(storePath()), before + 2);
  EXPECT_EQ(query(u"SELECT Z_MAX, (SELECT Z_OPT FROM ZPERSON WHERE Z_PK=43) FROM Z_PRIMARYKEY WHERE Z_NAME='Person'"_qs),
            (std::vector<QStringList>{{u"44"_qs, u"2"_qs}}));
  EXPECT_EQ(query(u"PRAGMA quick_check"_qs), (std::vector<QStringList>{{u"ok"_qs}}));
}

// MARK: Files that are no store of this model

struct BadFileCase {
  const char* name;
  // Makes the file at the path (nothing: no file); the test's folder is writable.
  std::function<void(SQLiteStoreTest&, const QString&)> make;
  std::function<Ref<NSDictionary>()> options;
  int64_t code;
  const char* reason;  // a text of the error's description
};

void makeStoreOf(const Ref<NSManagedObjectModel>& model, const QString& path) {
  Ref<NSPersistentStoreCoordinator> coordinator = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
  Ref<NSError> error;
  EXPECT_TRUE(coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(
      NSSQLiteStoreType, QString(), NSURL::fileURLWithPath(path), nullptr, &error))
      << NS::description(error).toStdString();
}

void runSQL(const QString& path, const QString& sql) {
  auto connection = objectgraph::SQLiteConnection::open(path, objectgraph::SQLiteOpenMode::ReadWriteCreate,
                                                        objectgraph::SQLiteOpenOptions{}, nullptr);
  ASSERT_TRUE(connection && connection->execute(sql)) << sql.toStdString();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A store of 4,000 companies whose file then loses its last `bytes` bytes, less than a page:
// SQLite would read the short page as zeros and answer from what is left.
void makeCutShortStore(const QString& path, int bytes) {
  {
    Ref<NSPersistentStoreCoordinator> coordinator = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(makeModel());
    ASSERT_TRUE(coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(
        NSSQLiteStoreType, QString(), NSURL::fileURLWithPath(path), nullptr, nullptr));
    Ref<NSManagedObjectContext> context = NSManagedObjectContext::alloc()->initWithConcurrencyType(NSMainQueueConcurrencyType);
    context->setPersistentStoreCoordinator(coordinator);
    for (int i = 0; i < 4000; ++i) {
      NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Company"_qs, context)
          ->setValueForKey(Id(QStringLiteral("Company %1").arg(i)), u"name"_qs);
    }
    ASSERT_TRUE(context->saveError(nullptr));
  }
  writeBytes(path, fileContents(path).chopped(bytes));
}

// The store's metadata row with `plist` as it is (NULL when null).
void setMetadataBlob(const QString& path, const QByteArray& plist) {
  auto connection = objectgraph::SQLiteConnection::open(path, objectgraph::SQLiteOpenMode::ReadWrite,
                                                        objectgraph::SQLiteOpenOptions{}, nullptr);
  ASSERT_TRUE(connection);
  objectgraph::SQLiteStatementLease update = connection->uncachedStatement(u"UPDATE Z_METADATA SET Z_PLIST=?"_qs);
  ASSERT_TRUE(update);
  update->bindBlob(1, plist);  // a null array binds NULL
  ASSERT_TRUE(update->run());
}

// A store whose own metadata has the UUID replaced by a number.
void makeStoreWithNumericUUID(const QString& path) {
  makeStoreOf(makeModel(), path);
  Ref<NSMutableDictionary> metadata = NSMutableDictionary::dictionaryWithDictionary(
      NSPersistentStoreCoordinator::metadataForPersistentStoreOfTypeURLOptionsError(
          NSSQLiteStoreType, NSURL::fileURLWithPath(path), nullptr, nullptr));
  metadata->setObjectForKey(NS::box(int64_t(42)), QString(NSStoreUUIDKey));
  const QByteArray plist = NSPropertyListSerialization::dataWithPropertyListFormatOptionsError(
      Id(metadata), NSPropertyListBinaryFormat_v1_0, 0, nullptr);
  ASSERT_FALSE(plist.isEmpty());
  setMetadataBlob(path, plist);
}

Ref<NSManagedObjectModel> makeNewerModel() {
  Ref<NSManagedObjectModel> model = makeModel();
  model->setVersionIdentifiers(NSSet::of({Id(u"V2"_qs)}));
  Ref<NSAttributeDescription> added = NSAttributeDescription::alloc()->init();
  added->setName(u"motto"_qs);
  added->setAttributeType(NSStringAttributeType);
  Ref<NSEntityDescription> company = model->entityNamed(u"Company"_qs);
  std::vector<Id> properties;
  for (const Id& p : NS::enumerable(company->properties())) properties.push_back(p);
  properties.emplace_back(added);
  company->setProperties(NSArray::arrayWithVector(properties));
  return model;
}

const BadFileCase kBadFiles[] = {
    {"MissingFileAddedReadOnly", nullptr,
     [] { return NSDictionary::of({{Id(QString(NSReadOnlyPersistentStoreOption)), NS::box(true)}}); },
     NSFileReadNoSuchFileError, "never created"},
    {"NotSQLite", [](SQLiteStoreTest&, const QString& path) { writeBytes(path, QByteArray("plain text, no database\n").repeated(200)); },
     nullptr, NSPersistentStoreOpenError, "not a database"},
    {"Truncated",
     [](SQLiteStoreTest&, const QString& path) {
       makeStoreOf(makeModel(), path);
       writeBytes(path, fileContents(path).left(3000));
     },
     nullptr, NSPersistentStoreOpenError, "malformed"},
    // Cut short by less than a page: refused at open rather than answering from what is left.
    {"CutShortBy100", [](SQLiteStoreTest&, const QString& path) { makeCutShortStore(path, 100); }, nullptr,
     NSPersistentStoreOpenError, "not a whole number of its 4096-byte pages"},
    {"CutShortBy1000", [](SQLiteStoreTest&, const QString& path) { makeCutShortStore(path, 1000); }, nullptr,
     NSPersistentStoreOpenError, "not a whole number of its 4096-byte pages"},
    {"CutShortBy3000", [](SQLiteStoreTest&, const QString& path) { makeCutShortStore(path, 3000); }, nullptr,
     NSPersistentStoreOpenError, "not a whole number of its 4096-byte pages"},
    // Metadata that names no store: damaged like any unreadable file, never raising.
    {"MetadataUUIDNotAString", [](SQLiteStoreTest&, const QString& path) { makeStoreWithNumericUUID(path); }, nullptr,
     NSPersistentStoreOpenError, "no NSStoreUUID string"},
    {"MetadataNULL",
     [](SQLiteStoreTest&, const QString& path) {
       makeStoreOf(makeModel(), path);
       setMetadataBlob(path, QByteArray());
     },
     nullptr, NSPersistentStoreOpenError, "metadata is empty"},
    {"MetadataEmpty",
     [](SQLiteStoreTest&, const QString& path) {
       makeStoreOf(makeModel(), path);
       setMetadataBlob(path, QByteArray(""));
     },
     nullptr, NSPersistentStoreOpenError, "metadata is empty"},
    {"SQLiteWithoutMetadata", [](SQLiteStoreTest&, const QString& path) { runSQL(path, u"CREATE TABLE ZTHING (Z_PK INTEGER)"_qs); },
     nullptr, NSPersistentStoreOpenError, "no Z_METADATA table"},
    {"AnotherModel",
     [](SQLiteStoreTest&, const QString& path) {
       objectgraph::ModelBuilder b;
       b.entity(u"Other"_qs).attribute(u"x"_qs, NSStringAttributeType);
       makeStoreOf(b.build(), path);
     },
     nullptr, NSPersistentStoreIncompatibleVersionHashError, "entity hashes differ"},
    {"NewerModelVersion", [](SQLiteStoreTest&, const QString& path) { makeStoreOf(makeNewerModel(), path); }, nullptr,
     NSPersistentStoreIncompatibleVersionHashError, "identifiers: V2"},
    {"MissingColumn",
     [](SQLiteStoreTest&, const QString& path) {
       makeStoreOf(makeModel(), path);
       runSQL(path, u"ALTER TABLE ZCOMPANY DROP COLUMN ZNAME"_qs);
     },
     nullptr, NSPersistentStoreIncompatibleSchemaError, "ZCOMPANY has no column ZNAME"},
    {"MissingTable",
     [](SQLiteStoreTest&, const QString& path) {
       makeStoreOf(makeModel(), path);
       runSQL(path, u"DROP TABLE ZFOLDER"_qs);
     },
     nullptr, NSPersistentStoreIncompatibleSchemaError, "no table ZFOLDER"},
    {"JournalModeWAL", [](SQLiteStoreTest&, const QString& path) { makeStoreOf(makeModel(), path); },
     [] { return pragmas(u"WAL"_qs); }, NSPersistentStoreOpenError, "WAL"},
    {"JournalModeOFF", [](SQLiteStoreTest&, const QString& path) { makeStoreOf(makeModel(), path); },
     [] { return pragmas(u"OFF"_qs); }, NSPersistentStoreOpenError, "OFF"},
    {"JournalModeMEMORY", [](SQLiteStoreTest&, const QString& path) { makeStoreOf(makeModel(), path); },
     [] { return pragmas(u"memory"_qs); }, NSPersistentStoreOpenError, "MEMORY"},
    {"NewFileWithWAL", nullptr, [] { return pragmas(u"WAL"_qs); }, NSPersistentStoreOpenError, "WAL"},
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class SQLiteStoreBadFile : public SQLiteStoreTest, public ::testing::WithParamInterface<BadFileCase> {};

// The add fails with the code and a reason, the file stays byte for byte as it was (or absent),
// and no store joins the coordinator.
TEST_P(SQLiteStoreBadFile, FailsClearlyAndWritesNothing) {
  const BadFileCase& c = GetParam();
  if (c.make) c.make(*this, storePath());
  const bool existed = QFileInfo::exists(storePath());
  const QByteArray before = fileContents(storePath());
  Ref<NSPersistentStoreCoordinator> coordinator = coordinatorWith(makeModel());
  Ref<NSError> error;
  EXPECT_FALSE(addStore(coordinator, storeURL(), c.options ? c.options() : nullptr, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), c.code) << NS::description(error).toStdString();
  EXPECT_TRUE(NS::description(error).contains(QString::fromUtf8(c.reason), Qt::CaseInsensitive))
      << NS::description(error).toStdString();
  EXPECT_EQ(NS::count(coordinator->persistentStores()), 0u);
  EXPECT_EQ(QFileInfo::exists(storePath()), existed);
  EXPECT_EQ(fileContents(storePath()), before);
  if (c.code == NSPersistentStoreIncompatibleVersionHashError) {
    const Ref<NSDictionary> metadata = error->userInfo()->objectForKey(QString(NSStoreMetadataErrorKey)).as<NSDictionary>();
    ASSERT_TRUE(metadata);
    EXPECT_EQ(Boxing<QString>::unbox(metadata->objectForKey(u"NSStoreType"_qs)), u"SQLite"_qs);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SQLiteStoreBadFile, ::testing::ValuesIn(kBadFiles),
                         [](const ::testing::TestParamInfo<BadFileCase>& info) { return std::string(info.param.name); });

TEST_F(SQLiteStoreTest, OnlyFileURLsAreStores) {
  Ref<NSPersistentStoreCoordinator> coordinator = coordinatorWith(makeModel());
  Ref<NSError> error;
  EXPECT_FALSE(addStore(coordinator, NSURL::URLWithString(u"memory://store"_qs), nullptr, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), NSPersistentStoreOpenError);
  EXPECT_FALSE(addStore(coordinator, nullptr, nullptr, &error));
  EXPECT_EQ(error->code(), NSPersistentStoreOpenError);
}

// Leftovers of a creation that crashed are cleared when a store in the folder is added.
TEST_F(SQLiteStoreTest, StaleCreationFilesAreRemovedOnAdd) {
  const QString stale = folder.filePath(u".store.sqlite.creating-0B7D1E0A-3C2F-4E55-9A61-7C0E5D2B8F44"_qs);
  writeBytes(stale, "half a store");
  const QDateTime old = QDateTime::currentDateTime().addSecs(-7200);
  QFile file(stale);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.setFileTime(old, QFileDevice::FileModificationTime));
  file.close();
  Ref<NSPersistentStoreCoordinator> coordinator = coordinatorWith(makeModel());
  ASSERT_TRUE(addStore(coordinator, storeURL()));
  EXPECT_FALSE(QFileInfo::exists(stale));
}

// MARK: Class-level metadata

TEST_F(SQLiteStoreTest, ClassLevelMetadataReadsAndWritesTheFile) {
  Ref<NSError> error;
  EXPECT_FALSE(NSPersistentStoreCoordinator::metadataForPersistentStoreOfTypeURLOptionsError(NSSQLiteStoreType, storeURL(),
                                                                                             nullptr, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), NSFileReadNoSuchFileError);
  EXPECT_FALSE(QFileInfo::exists(storePath()));

  QString identifier;
  {
    Ref<NSPersistentStoreCoordinator> coordinator = coordinatorWith(makeModel());
    Ref<NSPersistentStore> store = addStore(coordinator, storeURL());
    ASSERT_TRUE(store);
    identifier = store->identifier();
  }
  Ref<NSDictionary> metadata = NSPersistentStoreCoordinator::metadataForPersistentStoreOfTypeURLOptionsError(
      NSSQLiteStoreType, storeURL(), nullptr, &error);
  ASSERT_TRUE(metadata) << NS::description(error).toStdString();
  EXPECT_EQ(Boxing<QString>::unbox(metadata->objectForKey(u"NSStoreUUID"_qs)), identifier);

  Ref<NSMutableDictionary> changed = NSMutableDictionary::dictionaryWithDictionary(metadata);
  changed->setObjectForKey(u"kept"_qs, u"callerKey"_qs);
  ASSERT_TRUE(NSPersistentStoreCoordinator::setMetadataForPersistentStoreOfTypeURLOptionsError(
      changed, NSSQLiteStoreType, storeURL(), nullptr, &error))
      << NS::description(error).toStdString();
  Ref<NSPersistentStoreCoordinator> coordinator = coordinatorWith(makeModel());
  Ref<NSPersistentStore> store = addStore(coordinator, storeURL());
  ASSERT_TRUE(store);
  EXPECT_EQ(Boxing<QString>::unbox(store->metadata()->objectForKey(u"callerKey"_qs)), u"kept"_qs);

  EXPECT_FALSE(NSPersistentStoreCoordinator::metadataForPersistentStoreOfTypeURLOptionsError(u"NoSuchType"_qs, storeURL(),
                                                                                             nullptr, &error));
  EXPECT_EQ(error->code(), NSPersistentStoreInvalidTypeError);
}

// Metadata set on an open store is written with the next save, with the save's rows.
TEST_F(SQLiteStoreTest, MetadataSetOnTheStoreIsWrittenByTheNextSave) {
  Ref<NSPersistentStoreCoordinator> coordinator = coordinatorWith(makeModel());
  Ref<NSPersistentStore> store = addStore(coordinator, storeURL());
  ASSERT_TRUE(store);
  Ref<NSMutableDictionary> changed = NSMutableDictionary::dictionaryWithDictionary(store->metadata());
  changed->setObjectForKey(u"pending"_qs, u"callerKey"_qs);
  coordinator->setMetadataForPersistentStore(changed, store);
  const auto fileValue = [&] {
    const Ref<NSDictionary> m = NSPersistentStoreCoordinator::metadataForPersistentStoreOfTypeURLOptionsError(
        NSSQLiteStoreType, storeURL(), nullptr, nullptr);
    return m ? Boxing<QString>::unbox(m->objectForKey(u"callerKey"_qs)) : QString();
  };
  EXPECT_TRUE(fileValue().isNull());
  Ref<NSManagedObjectContext> context = contextOver(coordinator);
  NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Company"_qs, context);
  ASSERT_TRUE(saveContext(context));
  EXPECT_EQ(fileValue(), u"pending"_qs);
}

}  // namespace
