// SQLiteMetadata, SQLitePrimaryKeyTable and SQLiteModelCache: the store's own tables, the
// class-level metadata read and write, and files that are no store (left untouched).
#include "HBFoundation/Platform/ObjectGraph/SQLiteMetadata-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/SQLiteError-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteModelCache-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLitePrimaryKeyTable-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLitePublisher-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteTransaction-Internal.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization.h"
#include "HBFoundation/Platform/Foundation/NSString.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace objectgraph;

namespace {

const QString kStoreUUID = u"6C1C5B1E-9F0A-4F4B-8F0C-2B1D9C7E4A11"_qs;

Ref<NSDictionary> sampleMetadata() {
  return NSDictionary::of({
      {u"NSStoreType"_qs, u"SQLite"_qs},
      {u"NSStoreUUID"_qs, kStoreUUID},
      {u"NSStoreModelVersionIdentifiers"_qs, NSArray::of({u"V8"_qs})},
      {u"NSStoreModelVersionHashes"_qs,
       NSDictionary::of({{u"Commit"_qs, NSData::dataWithData(QByteArray(32, '\x5a'))}})},
      {u"NSStoreModelVersionHashesVersion"_qs, NSNumber::numberWithInt(1)},
      {u"HBCallerKey"_qs, u"Grüße"_qs},  // callers' keys travel as given
  });
}

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(data);
}

class SQLiteStoreTablesTest : public ::testing::Test {
protected:
  QString storePath() const { return folder_.filePath(u"store.sqlite"_qs); }

  // A store with the three tables and one entity table, made as a store is made.
  void makeStore(const Ref<NSDictionary>& metadata = sampleMetadata()) {
    Ref<NSError> error;
    std::unique_ptr<SQLiteConnection> connection = SQLitePublisher::createDatabase(
        storePath(), SQLiteOpenOptions{},
        [&](SQLiteConnection& c, Ref<NSError>* e) {
          return SQLitePrimaryKeyTable::createTable(c, e) && SQLiteMetadata::createTable(c, e) &&
                 SQLiteModelCache::createTable(c, e) && SQLiteMetadata::write(c, metadata, e) &&
                 SQLiteModelCache::write(c, "{\"name\":\"HBSync\"}", e) &&
                 c.execute(u"CREATE TABLE ZCOMMIT (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER)"_qs);
        },
        nullptr, &error);
    ASSERT_TRUE(connection) << NS::description(error).toStdString();
  }

  QTemporaryDir folder_;
};

TEST_F(SQLiteStoreTablesTest, MetadataRoundTripsThroughTheFile) {
  makeStore();
  Ref<NSError> error;
  const Ref<NSDictionary> read = SQLiteMetadata::readFromFile(storePath(), Ref<NSDictionary>(), &error);
  ASSERT_TRUE(read) << NS::description(error).toStdString();
  EXPECT_TRUE(NS::isEqual(read, sampleMetadata()));

  // Written as given: keys left out are gone, nothing is stamped, still one row.
  const Ref<NSDictionary> replaced =
      NSDictionary::of({{u"NSStoreUUID"_qs, u"0F0F0F0F-0000-4000-8000-000000000001"_qs}, {u"only"_qs, u"this"_qs}});
  ASSERT_TRUE(SQLiteMetadata::writeToFile(replaced, storePath(), Ref<NSDictionary>(), &error))
      << NS::description(error).toStdString();
  EXPECT_TRUE(NS::isEqual(SQLiteMetadata::readFromFile(storePath(), Ref<NSDictionary>(), &error), replaced));

  std::unique_ptr<SQLiteConnection> connection =
      SQLiteConnection::open(storePath(), SQLiteOpenMode::ReadOnly, SQLiteOpenOptions{}, &error);
  SQLiteStatementLease rows = connection->statement(u"SELECT Z_VERSION, Z_UUID, Z_PLIST FROM Z_METADATA"_qs);
  ASSERT_EQ(rows->step(), SQLiteStep::Row);
  EXPECT_EQ(rows->columnInt64(0), 1);
  EXPECT_EQ(rows->columnText(1), u"0F0F0F0F-0000-4000-8000-000000000001"_qs);  // Z_UUID follows NSStoreUUID
  EXPECT_TRUE(rows->columnBlob(2).startsWith("bplist00"));                        // binary property list
  EXPECT_EQ(rows->step(), SQLiteStep::Done);
}

TEST_F(SQLiteStoreTablesTest, PragmaOptionsApplyToTheMetadataConnection) {
  makeStore();
  Ref<NSError> error;
  const Ref<NSDictionary> options =
      NSDictionary::of({{QString(kSQLitePragmasOption), NSDictionary::of({{u"journal_mode"_qs, u"WAL"_qs}})}});
  EXPECT_FALSE(SQLiteMetadata::readFromFile(storePath(), options, &error));
  EXPECT_EQ(error->code(), kOpenErrorCode);
  EXPECT_FALSE(SQLiteMetadata::writeToFile(sampleMetadata(), storePath(), options, &error));
  EXPECT_EQ(error->code(), kOpenErrorCode);
}

TEST_F(SQLiteStoreTablesTest, MetadataThatIsNoPropertyListIsRefusedBeforeWriting) {
  makeStore();
  const QByteArray before = contents(storePath());
  Ref<NSMutableDictionary> bad = NSMutableDictionary::dictionaryWithDictionary(sampleMetadata());
  bad->setObjectForKey(NSNull::null(), u"notAPlistValue"_qs);
  Ref<NSError> error;
  EXPECT_FALSE(SQLiteMetadata::writeToFile(bad, storePath(), Ref<NSDictionary>(), &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kSaveErrorCode);
  ASSERT_TRUE(error->underlyingError());
  EXPECT_EQ(error->underlyingError()->code(), NSPropertyListWriteInvalidError);
  EXPECT_EQ(contents(storePath()), before);
}

// Files that are no store: the read and the write fail with a clear error and change nothing.
TEST_F(SQLiteStoreTablesTest, FilesThatAreNoStoreFailAndStayUntouched) {
  makeStore();
  const QByteArray store = contents(storePath());
  QByteArray plainDatabase;
  {
    const QString path = folder_.filePath(u"plain.sqlite"_qs);
    std::unique_ptr<SQLiteConnection> connection =
        SQLiteConnection::open(path, SQLiteOpenMode::ReadWriteCreate, SQLiteOpenOptions{}, nullptr);
    ASSERT_TRUE(connection->execute(u"CREATE TABLE ZOTHER (Z_PK INTEGER PRIMARY KEY)"_qs));
    connection.reset();
    plainDatabase = contents(path);
  }
  struct Row {
    const char* name;
    QByteArray data;
    int64_t code;
    int sqliteCode;  // -1: none expected
    const char* reason;
  };
  const Row rows[] = {
      {"Empty", QByteArray(""), kOpenErrorCode, -1, "no Z_METADATA table"},
      {"Text", QByteArray("not a database\n").repeated(300), kOpenErrorCode, SQLITE_NOTADB, nullptr},
      {"HeaderOnly", store.left(100), kOpenErrorCode, SQLITE_CORRUPT, nullptr},
      {"CutInsideFirstPage", store.left(2000), kOpenErrorCode, SQLITE_CORRUPT, nullptr},
      {"OtherDatabase", plainDatabase, kOpenErrorCode, -1, "no Z_METADATA table"},
  };
  const QString path = folder_.filePath(u"damaged.sqlite"_qs);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    writeFile(path, row.data);
    for (bool writing : {false, true}) {
      SCOPED_TRACE(writing ? "write" : "read");
      Ref<NSError> error;
      const bool succeeded = writing ? SQLiteMetadata::writeToFile(sampleMetadata(), path, Ref<NSDictionary>(), &error)
                                     : bool(SQLiteMetadata::readFromFile(path, Ref<NSDictionary>(), &error));
      EXPECT_FALSE(succeeded);
      ASSERT_TRUE(error);
      EXPECT_EQ(error->code(), row.code) << NS::description(error).toStdString();
      if (row.sqliteCode >= 0) {
        const Ref<NSNumber> code = error->userInfo()->objectForKey(QString(kSQLiteErrorDomain)).as<NSNumber>();
        ASSERT_TRUE(code) << NS::description(error).toStdString();
        EXPECT_EQ(code->intValue() & 0xff, row.sqliteCode) << NS::description(error).toStdString();
      }
      if (row.reason) {
        EXPECT_TRUE(error->localizedFailureReason().contains(QString::fromUtf8(row.reason)));
      }
      EXPECT_EQ(contents(path), row.data);
      EXPECT_FALSE(QFile::exists(path + u"-journal"_qs));
    }
  }
  Ref<NSError> error;
  EXPECT_FALSE(SQLiteMetadata::readFromFile(folder_.filePath(u"missing.sqlite"_qs), Ref<NSDictionary>(), &error));
  EXPECT_EQ(error->code(), NSFileReadNoSuchFileError);
  EXPECT_FALSE(SQLiteMetadata::writeToFile(sampleMetadata(), folder_.filePath(u"missing.sqlite"_qs),
                                           Ref<NSDictionary>(), &error));
  EXPECT_EQ(error->code(), NSFileReadNoSuchFileError);
  EXPECT_FALSE(QFile::exists(folder_.filePath(u"missing.sqlite"_qs)));
}

TEST_F(SQLiteStoreTablesTest, DamagedMetadataRowsAreOpenErrors) {
  struct Row { const char* name; const char* sql; };
  const Row rows[] = {
      {"NoRow", "DELETE FROM Z_METADATA"},
      {"NotAPropertyList", "UPDATE Z_METADATA SET Z_PLIST = x'00010203'"},
      {"NotADictionary", nullptr},  // filled below with a binary list holding an array
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    makeStore();
    {
      std::unique_ptr<SQLiteConnection> connection =
          SQLiteConnection::open(storePath(), SQLiteOpenMode::ReadWrite, SQLiteOpenOptions{}, nullptr);
      if (row.sql) {
        ASSERT_TRUE(connection->execute(QString::fromUtf8(row.sql)));
      } else {
        SQLiteStatementLease update = connection->statement(u"UPDATE Z_METADATA SET Z_PLIST = ?"_qs);
        update->bindBlob(1, NSPropertyListSerialization::dataWithPropertyListFormatOptionsError(
                                NSArray::of({u"a"_qs}), NSPropertyListBinaryFormat_v1_0, 0, nullptr));
        ASSERT_TRUE(update->run());
      }
    }
    Ref<NSError> error;
    EXPECT_FALSE(SQLiteMetadata::readFromFile(storePath(), Ref<NSDictionary>(), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kOpenErrorCode);
    std::remove(storePath().toLocal8Bit().constData());
  }
}

TEST_F(SQLiteStoreTablesTest, WritableFilesOpenReadWriteOthersReadOnly) {
  makeStore();
  EXPECT_EQ(SQLiteMetadata::openModeForExistingFile(storePath()), SQLiteOpenMode::ReadWrite);
  if (geteuid() == 0) GTEST_SKIP() << "root writes to read-only files";
  const QByteArray file = storePath().toLocal8Bit(), folder = folder_.path().toLocal8Bit();
  ASSERT_EQ(::chmod(file.constData(), 0444), 0);
  EXPECT_EQ(SQLiteMetadata::openModeForExistingFile(storePath()), SQLiteOpenMode::ReadOnly);
  Ref<NSError> error;
  EXPECT_TRUE(NS::isEqual(SQLiteMetadata::readFromFile(storePath(), Ref<NSDictionary>(), &error), sampleMetadata()));
  EXPECT_FALSE(SQLiteMetadata::writeToFile(sampleMetadata(), storePath(), Ref<NSDictionary>(), &error));
  EXPECT_EQ(error->code(), kSaveErrorCode);
  ASSERT_EQ(::chmod(file.constData(), 0644), 0);
  ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
  EXPECT_EQ(SQLiteMetadata::openModeForExistingFile(storePath()), SQLiteOpenMode::ReadOnly);
  ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
}

TEST_F(SQLiteStoreTablesTest, PrimaryKeyRowsKeepNamesAsValues) {
  makeStore();
  std::unique_ptr<SQLiteConnection> connection =
      SQLiteConnection::open(storePath(), SQLiteOpenMode::ReadWrite, SQLiteOpenOptions{}, nullptr);
  const std::vector<SQLitePrimaryKeyRow> written = {
      {1, u"Commit"_qs, 0, 41},
      {2, u"RegularCommit"_qs, 1, 0},
      {3, u"Quote'\"; DROP TABLE Z_PRIMARYKEY; --"_qs, 0, 7},  // a name is a bound value, whatever it holds
  };
  {
    SQLiteTransaction transaction(*connection);
    ASSERT_TRUE(transaction.begin(nullptr));
    for (const SQLitePrimaryKeyRow& row : written) ASSERT_TRUE(SQLitePrimaryKeyTable::insertRow(*connection, row, nullptr));
    ASSERT_TRUE(SQLitePrimaryKeyTable::raiseMax(*connection, 1, 43, nullptr));
    ASSERT_TRUE(SQLitePrimaryKeyTable::raiseMax(*connection, 1, 42, nullptr));  // never lowered
    int64_t max = 0;
    ASSERT_TRUE(SQLitePrimaryKeyTable::readMax(*connection, 1, &max, nullptr));
    EXPECT_EQ(max, 43);
    Ref<NSError> error;
    EXPECT_FALSE(SQLitePrimaryKeyTable::raiseMax(*connection, 9, 1, &error));  // no such entity
    EXPECT_EQ(error->code(), kSaveErrorCode);
    Ref<NSError> duplicate;
    EXPECT_FALSE(SQLitePrimaryKeyTable::insertRow(*connection, written[0], &duplicate));
    EXPECT_EQ(duplicate->code(), kSaveErrorCode);
    ASSERT_TRUE(transaction.commit(nullptr));
  }
  std::vector<SQLitePrimaryKeyRow> read;
  ASSERT_TRUE(SQLitePrimaryKeyTable::readRows(*connection, &read, nullptr));
  ASSERT_EQ(read.size(), written.size());
  for (size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i].entity, written[i].entity);
    EXPECT_EQ(read[i].name, written[i].name);
    EXPECT_EQ(read[i].superEntity, written[i].superEntity);
    EXPECT_EQ(read[i].max, i == 0 ? 43 : written[i].max);
  }
}

TEST_F(SQLiteStoreTablesTest, ModelCacheIsZlibCompressedJSON) {
  makeStore();
  std::unique_ptr<SQLiteConnection> connection =
      SQLiteConnection::open(storePath(), SQLiteOpenMode::ReadWrite, SQLiteOpenOptions{}, nullptr);
  QByteArray json;
  ASSERT_TRUE(SQLiteModelCache::read(*connection, &json, nullptr));
  EXPECT_EQ(json, QByteArray("{\"name\":\"HBSync\"}"));

  const QByteArray large = QByteArray("{\"entities\":[") + QByteArray("{\"name\":\"Entity\"},").repeated(5000) + "{}]}";
  ASSERT_TRUE(SQLiteModelCache::write(*connection, large, nullptr));
  ASSERT_TRUE(SQLiteModelCache::read(*connection, &json, nullptr));
  EXPECT_EQ(json, large);
  SQLiteStatementLease raw = connection->statement(u"SELECT count(*), Z_CONTENT FROM Z_MODELCACHE"_qs);
  ASSERT_EQ(raw->step(), SQLiteStep::Row);
  EXPECT_EQ(raw->columnInt64(0), 1);                      // replaced, not added
  EXPECT_LT(raw->columnBlob(1).size(), large.size() / 10);  // stored compressed
  EXPECT_EQ(raw->columnBlob(1), SQLiteModelCache::compress(large));  // the same bytes a build-time writer makes
}

TEST_F(SQLiteStoreTablesTest, ModelCacheMissingOrDamaged) {
  std::unique_ptr<SQLiteConnection> connection = SQLiteConnection::open(
      folder_.filePath(u"old.sqlite"_qs), SQLiteOpenMode::ReadWriteCreate, SQLiteOpenOptions{}, nullptr);
  QByteArray json = "unchanged";
  ASSERT_TRUE(SQLiteModelCache::read(*connection, &json, nullptr));  // older files have none
  EXPECT_TRUE(json.isNull());
  ASSERT_TRUE(SQLiteModelCache::createTable(*connection, nullptr));
  json = "unchanged";
  ASSERT_TRUE(SQLiteModelCache::read(*connection, &json, nullptr));
  EXPECT_TRUE(json.isNull());
  ASSERT_TRUE(connection->execute(u"INSERT INTO Z_MODELCACHE (Z_CONTENT) VALUES (x'789c0102')"_qs));
  Ref<NSError> error;
  EXPECT_FALSE(SQLiteModelCache::read(*connection, &json, &error));
  EXPECT_EQ(error->code(), kOpenErrorCode);

  const QByteArray compressed = SQLiteModelCache::compress("{\"a\":1}");
  QByteArray out;
  EXPECT_TRUE(SQLiteModelCache::uncompress(compressed, &out));
  EXPECT_EQ(out, QByteArray("{\"a\":1}"));
  for (const QByteArray& bad : {compressed.left(compressed.size() - 1), compressed + "x", QByteArray(), QByteArray("{}")}) {
    EXPECT_FALSE(SQLiteModelCache::uncompress(bad, &out));
  }
}

}  // namespace
