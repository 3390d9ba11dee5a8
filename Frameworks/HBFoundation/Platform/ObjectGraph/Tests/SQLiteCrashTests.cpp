// Crash safety of store files: injected I/O failures leave the file as it was, a process killed
// at each step of a commit leaves the old or the new state, and a copy taken with its hot
// journal rolls back when opened (or, read-only, says why it cannot).
#include "HBFoundation/Platform/ObjectGraph/SQLiteConnection-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteError-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteMetadata-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteModelCache-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLitePrimaryKeyTable-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLitePublisher-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteTransaction-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/Tests/SQLiteTestVFS.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace objectgraph;

namespace {

constexpr int kOldRows = 20;
constexpr int kHelperRows = 2000;  // about 100 pages: a commit writes many database pages

QByteArray contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A journal the next open must roll back: it starts with the journal magic. Under synchronous
// EXTRA the magic is written only after the journal's first sync, so a journal cut off before
// then is ignored (and overwritten by the next transaction).
bool hasHotJournal(const QString& path) {
  static const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
  return contents(path + u"-journal"_qs).startsWith(magic);
}

// A small store as the store code makes one: the three framework tables and ZITEM with
// kOldRows rows in state "old"; the metadata's "state" says the same.
void makeStore(const QString& path) {
  Ref<NSError> error;
  const Ref<NSDictionary> metadata =
      NSDictionary::of({{u"NSStoreType"_qs, u"SQLite"_qs},
                        {u"NSStoreUUID"_qs, u"0B7D1E0A-3C2F-4E55-9A61-7C0E5D2B8F44"_qs},
                        {u"state"_qs, u"old"_qs}});
  std::unique_ptr<SQLiteConnection> connection = SQLitePublisher::createDatabase(
      path, SQLiteOpenOptions{},
      [&](SQLiteConnection& c, Ref<NSError>* e) {
        if (!SQLitePrimaryKeyTable::createTable(c, e) || !SQLiteMetadata::createTable(c, e) ||
            !SQLiteModelCache::createTable(c, e) || !SQLiteMetadata::write(c, metadata, e) ||
            !SQLitePrimaryKeyTable::insertRow(c, {1, u"Item"_qs, 0, kOldRows}, e))
          return false;
        if (!c.execute(u"CREATE TABLE ZITEM (Z_PK INTEGER PRIMARY KEY, ZVALUE TEXT, ZSTATE TEXT)"_qs))
          return fail(e, c.errorWithCode(kSaveErrorCode));
        for (int row = 0; row < kOldRows; ++row)
          if (!c.execute(u"INSERT INTO ZITEM (ZVALUE, ZSTATE) VALUES ('original', 'old')"_qs))
            return fail(e, c.errorWithCode(kSaveErrorCode));
        return true;
      },
      nullptr, &error);
  ASSERT_TRUE(connection) << NS::description(error).toStdString();
}

struct StoreState {
  QString integrity;      // "ok" when PRAGMA integrity_check passes
  int64_t rows = -1;
  QString rowState;       // "old", "new" or "mixed"
  QString metadataState;  // the metadata's "state"
};

// Opens the file as the next process would (a hot journal rolls back here) and reads it.
StoreState readState(const QString& path) {
  StoreState state;
  Ref<NSError> error;
  const Ref<NSDictionary> metadata = SQLiteMetadata::readFromFile(path, Ref<NSDictionary>(), &error);
  EXPECT_TRUE(metadata) << NS::description(error).toStdString();
  if (metadata) state.metadataState = Boxing<QString>::unbox(metadata->objectForKey(u"state"_qs));
  std::unique_ptr<SQLiteConnection> connection =
      SQLiteConnection::open(path, SQLiteOpenMode::ReadOnly, SQLiteOpenOptions{}, &error);
  if (!connection) return state;
  SQLiteStatementLease check = connection->statement(u"PRAGMA integrity_check"_qs);
  if (check && check->step() == SQLiteStep::Row) state.integrity = check->columnText(0);
  SQLiteStatementLease rows =
      connection->statement(u"SELECT count(*), count(DISTINCT ZSTATE), min(ZSTATE) FROM ZITEM"_qs);
  if (rows && rows->step() == SQLiteStep::Row) {
    state.rows = rows->columnInt64(0);
    state.rowState = rows->columnInt64(1) == 1 ? rows->columnText(2) : u"mixed"_qs;
  }
  return state;
}

// The save under test: many rows, every row changed, the metadata rewritten, one transaction.
bool save(SQLiteConnection& connection, Ref<NSError>* error) {
  SQLiteTransaction transaction(connection);
  if (!transaction.begin(error)) return false;
  for (int row = 0; row < 500; ++row) {
    SQLiteStatementLease insert = connection.statement(u"INSERT INTO ZITEM (ZVALUE, ZSTATE) VALUES (?, 'new')"_qs);
    insert->bindText(1, u"row %1 "_qs.arg(row).leftJustified(200, u'.'));
    if (!insert->run()) return fail(error, connection.errorWithCode(kSaveErrorCode));
  }
  if (!connection.execute(u"UPDATE ZITEM SET ZSTATE='new'"_qs)) return fail(error, connection.errorWithCode(kSaveErrorCode));
  Ref<NSDictionary> metadata = SQLiteMetadata::read(connection, error);
  if (!metadata) return false;
  Ref<NSMutableDictionary> changed = NSMutableDictionary::dictionaryWithDictionary(metadata);
  changed->setObjectForKey(u"new"_qs, u"state"_qs);
  return SQLiteMetadata::write(connection, changed, error) && transaction.commit(error);
}

struct FailureRow {
  const char* name;
  VFSOperation operation;
  VFSFile file;
  bool persistent;  // the disk stays broken: even the rollback fails
};

class SQLiteInjectedFailure : public ::testing::TestWithParam<FailureRow> {};

// Fails the first, second, … matching operation of a save until the save no longer meets the
// failure. Every such save fails (134030 with SQLite's I/O code), and the file is as it was once
// reopened (a journal left hot by a failed rollback or delete rolls back then).
TEST_P(SQLiteInjectedFailure, AFailedSaveLeavesTheFileAsItWas) {
  const FailureRow& row = GetParam();
  SQLiteTestVFSScope disarmAtEnd;
  QTemporaryDir folder;
  const QString path = folder.filePath(u"store.sqlite"_qs);
  makeStore(path);
  const QByteArray before = contents(path);
  SQLiteOpenOptions options;
  options.vfsName = SQLiteTestVFS::name();
  int failures = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_LT(n, 1000) << "the save never got past the injected failure";
    std::unique_ptr<SQLiteConnection> connection = SQLiteConnection::open(path, SQLiteOpenMode::ReadWrite, options, nullptr);
    ASSERT_TRUE(connection);
    SQLiteTestVFS::failAt({row.operation, row.file, n}, row.persistent);
    Ref<NSError> error;
    const bool saved = save(*connection, &error);
    const bool fired = SQLiteTestVFS::fired();
    SQLiteTestVFS::disarm();
    if (!fired) {
      ASSERT_TRUE(saved) << NS::description(error).toStdString();
      break;
    }
    ++failures;
    ASSERT_FALSE(saved) << "the save reported success over a failed operation";
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kSaveErrorCode);
    const Ref<NSNumber> code = error->userInfo()->objectForKey(QString(kSQLiteErrorDomain)).as<NSNumber>();
    ASSERT_TRUE(code);
    EXPECT_EQ(code->intValue() & 0xff, SQLITE_IOERR) << NS::description(error).toStdString();
    EXPECT_FALSE(connection->isInTransaction());
    connection.reset();
    const StoreState state = readState(path);  // rolls a hot journal back
    EXPECT_EQ(state.integrity, u"ok"_qs);
    EXPECT_EQ(state.rows, kOldRows);
    EXPECT_EQ(state.metadataState, u"old"_qs);
    EXPECT_FALSE(hasHotJournal(path));
    ASSERT_EQ(contents(path), before) << "the file differs after a failed save";
  }
  EXPECT_GT(failures, 0) << "no operation of the save matched";
  const StoreState state = readState(path);
  EXPECT_EQ(state.integrity, u"ok"_qs);
  EXPECT_EQ(state.rows, kOldRows + 500);
  EXPECT_EQ(state.rowState, u"new"_qs);
  EXPECT_EQ(state.metadataState, u"new"_qs);
}

INSTANTIATE_TEST_SUITE_P(Rows, SQLiteInjectedFailure, ::testing::Values(
    FailureRow{"JournalWrite", VFSOperation::Write, VFSFile::Journal, false},
    FailureRow{"JournalSync", VFSOperation::Sync, VFSFile::Journal, false},
    FailureRow{"DatabaseWrite", VFSOperation::Write, VFSFile::Database, false},
    FailureRow{"DatabaseSync", VFSOperation::Sync, VFSFile::Database, false},
    FailureRow{"JournalDelete", VFSOperation::Delete, VFSFile::Journal, false},
    FailureRow{"DatabaseWriteForGood", VFSOperation::Write, VFSFile::Database, true},
    FailureRow{"AnySyncForGood", VFSOperation::Sync, VFSFile::Any, true}),
    [](const ::testing::TestParamInfo<FailureRow>& info) { return std::string(info.param.name); });

// MARK: Kill points in a child process

struct KillRow {
  const char* name;
  const char* operation;  // the helper's arguments
  const char* file;
  int n;
  const char* timing;
  bool killed;         // false: the point is never reached and the helper commits
  const char* state;   // "old" or "new" after reopening
  bool hotJournal;     // a hot journal is left for the next open to roll back
  const char* journalMode = "delete";
};

// Runs the helper on the store (fork, then exec: no copy of this process's threads runs).
int runHelper(const QString& path, const KillRow& row) {
  std::vector<std::string> arguments = {HB_SQLITE_CRASH_HELPER, path.toStdString(), row.operation, row.file,
                                        std::to_string(row.n), row.timing, std::to_string(kHelperRows),
                                        row.journalMode};
  return objectgraph::runChildProgram(std::move(arguments));
}

class SQLiteKillPoint : public ::testing::TestWithParam<KillRow> {};

TEST_P(SQLiteKillPoint, AKilledCommitLeavesTheOldOrTheNewState) {
  const KillRow& row = GetParam();
  QTemporaryDir folder;
  const QString path = folder.filePath(u"store.sqlite"_qs);
  makeStore(path);
  const int status = runHelper(path, row);
  if (row.killed) {
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  } else {
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  EXPECT_EQ(hasHotJournal(path), row.hotJournal);
  const StoreState state = readState(path);
  EXPECT_EQ(state.integrity, u"ok"_qs);
  EXPECT_EQ(state.rowState, QString::fromUtf8(row.state));
  EXPECT_EQ(state.rows, std::string(row.state) == "new" ? kOldRows + kHelperRows : kOldRows);
  EXPECT_EQ(state.metadataState, QString::fromUtf8(row.state));  // rows and metadata commit together
  EXPECT_FALSE(hasHotJournal(path));
}

// The commit of a rollback journal under synchronous EXTRA: original pages written to the
// journal and synced, the journal's header (with its magic) written and synced again, the
// database pages written and synced, then the journal deleted (the commit point) and the
// folder synced.
INSTANTIATE_TEST_SUITE_P(Rows, SQLiteKillPoint, ::testing::Values(
    KillRow{"BeforeTheFirstJournalWrite", "write", "journal", 1, "before", true, "old", false},
    KillRow{"AfterTheFirstJournalSync", "sync", "journal", 1, "after", true, "old", false},
    KillRow{"AfterTheSecondJournalSync", "sync", "journal", 2, "after", true, "old", true},
    KillRow{"BeforeTheFirstDatabaseWrite", "write", "database", 1, "before", true, "old", true},
    KillRow{"AmidTheDatabaseWrites", "write", "database", 20, "after", true, "old", true},
    KillRow{"AfterTheDatabaseSync", "sync", "database", 1, "after", true, "old", true},
    KillRow{"BeforeTheJournalDelete", "delete", "journal", 1, "before", true, "old", true},
    KillRow{"AfterTheJournalDelete", "delete", "journal", 1, "after", true, "new", false},
    KillRow{"NeverReached", "write", "database", 100000, "after", false, "new", false}),
    [](const ::testing::TestParamInfo<KillRow>& info) { return std::string(info.param.name); });

// TRUNCATE and PERSIST commit by truncating or zeroing the journal instead of deleting it; the
// database is synced before either, so a kill there still rolls back, and a finished commit
// leaves a journal that is not hot.
INSTANTIATE_TEST_SUITE_P(KeptJournals, SQLiteKillPoint, ::testing::Values(
    KillRow{"TruncateAfterTheDatabaseSync", "sync", "database", 1, "after", true, "old", true, "truncate"},
    KillRow{"TruncateCommitted", "write", "database", 100000, "after", false, "new", false, "truncate"},
    KillRow{"PersistAfterTheDatabaseSync", "sync", "database", 1, "after", true, "old", true, "persist"},
    KillRow{"PersistCommitted", "write", "database", 100000, "after", false, "new", false, "persist"}),
    [](const ::testing::TestParamInfo<KillRow>& info) { return std::string(info.param.name); });

// A custody copy taken while a commit was under way carries the hot journal with it.
TEST(SQLiteHotJournalCopy, RollsBackWhenWritableAndFailsClearlyWhenNot) {
  QTemporaryDir folder;
  const QString path = folder.filePath(u"store.sqlite"_qs);
  makeStore(path);
  const QByteArray original = contents(path);
  const int status = runHelper(path, {"AmidTheDatabaseWrites", "write", "database", 20, "after", true, "old", true});
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  ASSERT_TRUE(hasHotJournal(path));
  ASSERT_NE(contents(path), original);  // pages of the unfinished commit are in the file

  const auto copyWithJournal = [&](const QString& name) {
    const QString copy = folder.filePath(name);
    EXPECT_TRUE(QFile::copy(path, copy));
    EXPECT_TRUE(QFile::copy(path + u"-journal"_qs, copy + u"-journal"_qs));
    return copy;
  };

  // Read-only, the journal cannot be rolled back: an open error naming SQLite's reason, not
  // an unreadable store; both files stay as they were.
  const QString readOnlyCopy = copyWithJournal(u"read-only.sqlite"_qs);
  const QByteArray copyBytes = contents(readOnlyCopy), journalBytes = contents(readOnlyCopy + u"-journal"_qs);
  Ref<NSError> error;
  EXPECT_FALSE(SQLiteMetadata::readFromFileWithMode(readOnlyCopy, SQLiteOpenMode::ReadOnly, SQLiteOpenOptions{}, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kOpenErrorCode);
  const Ref<NSNumber> code = error->userInfo()->objectForKey(QString(kSQLiteErrorDomain)).as<NSNumber>();
  ASSERT_TRUE(code);
  EXPECT_EQ(code->intValue(), SQLITE_READONLY_ROLLBACK);
  EXPECT_EQ(contents(readOnlyCopy), copyBytes);
  EXPECT_EQ(contents(readOnlyCopy + u"-journal"_qs), journalBytes);
  if (geteuid() != 0) {
    // Chosen by the file's permission when the caller does not force it.
    ASSERT_EQ(::chmod(QFile::encodeName(readOnlyCopy).constData(), 0444), 0);
    EXPECT_FALSE(SQLiteMetadata::readFromFile(readOnlyCopy, Ref<NSDictionary>(), &error));
    EXPECT_EQ(error->code(), kOpenErrorCode);
    ASSERT_EQ(::chmod(QFile::encodeName(readOnlyCopy).constData(), 0644), 0);
  }

  // Writable: the class-level read rolls the journal back and answers the old metadata; the
  // copy is then the store as it was before the commit, byte for byte.
  const QString copy = copyWithJournal(u"copy.sqlite"_qs);
  const Ref<NSDictionary> metadata = SQLiteMetadata::readFromFile(copy, Ref<NSDictionary>(), &error);
  ASSERT_TRUE(metadata) << NS::description(error).toStdString();
  EXPECT_EQ(Boxing<QString>::unbox(metadata->objectForKey(u"state"_qs)), u"old"_qs);
  EXPECT_FALSE(hasHotJournal(copy));
  EXPECT_EQ(contents(copy), original);
  const StoreState state = readState(copy);
  EXPECT_EQ(state.integrity, u"ok"_qs);
  EXPECT_EQ(state.rows, kOldRows);
}

}  // namespace
