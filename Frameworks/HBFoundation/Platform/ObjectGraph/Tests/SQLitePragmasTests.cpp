// SQLitePragmas: which journal and sync modes a store accepts from its options, why the others
// are refused, and that connections run with what was accepted.
#include "HBFoundation/Platform/ObjectGraph/SQLitePragmas-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/SQLiteConnection-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteError-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteTransaction-Internal.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

using namespace objectgraph;

namespace {

struct OptionRow {
  const char* name;
  Id journalMode;   // nil: key absent
  Id synchronous;   // nil: key absent
  const char* journalModeName;  // nullptr: refused
  const char* synchronousName;
  const char* reason;  // a part of the failure reason when refused
};

Ref<NSDictionary> storeOptions(const OptionRow& row) {
  Ref<NSDictionary> pragmas = NSDictionary::dictionary();
  if (row.journalMode) pragmas = pragmas->dictionaryByAddingEntriesFromDictionary(NSDictionary::of({{u"journal_mode"_qs, row.journalMode}}));
  if (row.synchronous) pragmas = pragmas->dictionaryByAddingEntriesFromDictionary(NSDictionary::of({{u"synchronous"_qs, row.synchronous}}));
  return NSDictionary::of({{QString(kSQLitePragmasOption), pragmas}, {u"NSReadOnlyPersistentStoreOption"_qs, NSNumber::no()}});
}

class SQLitePragmasOptions : public ::testing::TestWithParam<OptionRow> {};

TEST_P(SQLitePragmasOptions, AcceptsRollbackJournalsAndDurableSyncOnly) {
  const OptionRow& row = GetParam();
  SQLitePragmas pragmas;
  Ref<NSError> error;
  const bool accepted = SQLitePragmas::fromStoreOptions(storeOptions(row), &pragmas, &error);
  if (!row.journalModeName) {
    EXPECT_FALSE(accepted);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kOpenErrorCode);
    EXPECT_TRUE(error->localizedFailureReason().contains(QString::fromUtf8(row.reason)))
        << error->localizedFailureReason().toStdString();
    // Nothing half-applied: the defaults stay.
    EXPECT_STREQ(pragmas.journalModeName(), "DELETE");
    EXPECT_STREQ(pragmas.synchronousName(), "EXTRA");
    return;
  }
  ASSERT_TRUE(accepted) << NS::description(error).toStdString();
  EXPECT_STREQ(pragmas.journalModeName(), row.journalModeName);
  EXPECT_STREQ(pragmas.synchronousName(), row.synchronousName);

  // A connection runs with them.
  QTemporaryDir folder;
  SQLiteOpenOptions options;
  options.pragmas = pragmas;
  std::unique_ptr<SQLiteConnection> connection =
      SQLiteConnection::open(folder.filePath(u"store.sqlite"_qs), SQLiteOpenMode::ReadWriteCreate, options, &error);
  ASSERT_TRUE(connection);
  SQLiteStatementLease journal = connection->uncachedStatement(u"PRAGMA journal_mode"_qs);
  ASSERT_EQ(journal->step(), SQLiteStep::Row);
  EXPECT_EQ(journal->columnText(0), QString::fromLatin1(row.journalModeName).toLower());
  SQLiteStatementLease synchronous = connection->uncachedStatement(u"PRAGMA synchronous"_qs);
  ASSERT_EQ(synchronous->step(), SQLiteStep::Row);
  EXPECT_EQ(synchronous->columnInt64(0), std::string(row.synchronousName) == "FULL" ? 2 : 3);
}

INSTANTIATE_TEST_SUITE_P(Rows, SQLitePragmasOptions, ::testing::Values(
    OptionRow{"Defaults", nullptr, nullptr, "DELETE", "EXTRA", nullptr},
    OptionRow{"Truncate", Id(u"TRUNCATE"_qs), nullptr, "TRUNCATE", "EXTRA", nullptr},
    OptionRow{"PersistAnyCase", Id(u"persist"_qs), nullptr, "PERSIST", "EXTRA", nullptr},
    OptionRow{"DeleteExplicit", Id(u"Delete"_qs), Id(u"extra"_qs), "DELETE", "EXTRA", nullptr},
    OptionRow{"FullByName", nullptr, Id(u"FULL"_qs), "DELETE", "FULL", nullptr},
    OptionRow{"FullByNumber", nullptr, Id(NSNumber::numberWithInt(2)), "DELETE", "FULL", nullptr},
    OptionRow{"ExtraByNumber", nullptr, Id(NSNumber::numberWithInt(3)), "DELETE", "EXTRA", nullptr},
    // WAL: copies would miss the "-wal" file and the change counter would not move per commit.
    OptionRow{"WAL", Id(u"WAL"_qs), nullptr, nullptr, nullptr, "-journal\" only"},
    OptionRow{"WALLowerCase", Id(u"wal"_qs), nullptr, nullptr, nullptr, "change counter"},
    OptionRow{"Off", Id(u"OFF"_qs), nullptr, nullptr, nullptr, "not atomic"},
    OptionRow{"Memory", Id(u"MEMORY"_qs), nullptr, nullptr, nullptr, "a crash leaves a damaged store"},
    OptionRow{"UnknownMode", Id(u"SIDEWAYS"_qs), nullptr, nullptr, nullptr, "not one of DELETE, TRUNCATE, PERSIST"},
    OptionRow{"ModeAsNumber", Id(NSNumber::numberWithInt(1)), nullptr, nullptr, nullptr, "not one of"},
    OptionRow{"SyncNormal", nullptr, Id(u"NORMAL"_qs), nullptr, nullptr, "survive power loss"},
    OptionRow{"SyncOffByNumber", nullptr, Id(NSNumber::numberWithInt(0)), nullptr, nullptr, "survive power loss"},
    OptionRow{"SyncUnknown", nullptr, Id(u"sometimes"_qs), nullptr, nullptr, "not one of EXTRA, FULL"},
    // A refused synchronous value refuses the whole set, journal mode included.
    OptionRow{"GoodModeBadSync", Id(u"TRUNCATE"_qs), Id(u"NORMAL"_qs), nullptr, nullptr, "synchronous NORMAL"}),
    [](const ::testing::TestParamInfo<OptionRow>& info) { return std::string(info.param.name); });

TEST(SQLitePragmas, OptionsWithoutPragmasGiveTheDefaults) {
  for (const Ref<NSDictionary>& options :
       {Ref<NSDictionary>(), NSDictionary::dictionary(),
        NSDictionary::of({{QString(kSQLitePragmasOption), NSDictionary::of({{u"cache_size"_qs, u"-2000"_qs}})}})}) {
    SQLitePragmas pragmas;
    pragmas.synchronous = SQLiteSynchronous::Full;  // unchanged when nothing is given
    ASSERT_TRUE(SQLitePragmas::fromStoreOptions(options, &pragmas, nullptr));
    EXPECT_STREQ(pragmas.journalModeName(), "DELETE");
    EXPECT_STREQ(pragmas.synchronousName(), "FULL");
  }
  SQLitePragmas pragmas;
  Ref<NSError> error;
  EXPECT_FALSE(SQLitePragmas::fromStoreOptions(NSDictionary::of({{QString(kSQLitePragmasOption), u"WAL"_qs}}),
                                               &pragmas, &error));
  EXPECT_EQ(error->code(), kOpenErrorCode);
}

// TRUNCATE and PERSIST keep a "-journal" file after a commit; it is not hot, so the file reopens
// with the committed state.
TEST(SQLitePragmas, KeptJournalsAreNotHot) {
  for (SQLiteJournalMode mode : {SQLiteJournalMode::Truncate, SQLiteJournalMode::Persist}) {
    QTemporaryDir folder;
    const QString path = folder.filePath(u"store.sqlite"_qs);
    SQLiteOpenOptions options;
    options.pragmas.journalMode = mode;
    SCOPED_TRACE(options.pragmas.journalModeName());
    {
      std::unique_ptr<SQLiteConnection> connection =
          SQLiteConnection::open(path, SQLiteOpenMode::ReadWriteCreate, options, nullptr);
      ASSERT_TRUE(connection->execute(u"CREATE TABLE ZITEM (Z_PK INTEGER PRIMARY KEY)"_qs));
      SQLiteTransaction transaction(*connection);
      ASSERT_TRUE(transaction.begin(nullptr));
      ASSERT_TRUE(connection->execute(u"INSERT INTO ZITEM DEFAULT VALUES"_qs));
      ASSERT_TRUE(transaction.commit(nullptr));
    }
    EXPECT_TRUE(QFile::exists(path + u"-journal"_qs));
    std::unique_ptr<SQLiteConnection> reopened =
        SQLiteConnection::open(path, SQLiteOpenMode::ReadOnly, SQLiteOpenOptions{}, nullptr);
    ASSERT_TRUE(reopened);
    SQLiteStatementLease count = reopened->statement(u"SELECT count(*) FROM ZITEM"_qs);
    ASSERT_EQ(count->step(), SQLiteStep::Row);
    EXPECT_EQ(count->columnInt64(0), 1);
  }
}

// A file another program switched to WAL is refused rather than switched back, which would
// write it at open.
TEST(SQLitePragmas, FilesInWALModeAreRefusedUntouched) {
  QTemporaryDir folder;
  const QString path = folder.filePath(u"store.sqlite"_qs);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE ZITEM (Z_PK INTEGER PRIMARY KEY);", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  for (SQLiteOpenMode mode : {SQLiteOpenMode::ReadWrite, SQLiteOpenMode::ReadOnly}) {
    Ref<NSError> error;
    EXPECT_FALSE(SQLiteConnection::open(path, mode, SQLiteOpenOptions{}, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kOpenErrorCode);
    EXPECT_TRUE(error->localizedFailureReason().contains(u"WAL"_qs));
  }
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
}

}  // namespace
