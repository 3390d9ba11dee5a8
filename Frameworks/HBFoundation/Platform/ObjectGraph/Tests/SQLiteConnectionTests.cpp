// SQLiteConnection: open modes and their errors, typed values through bind and column, the
// statement cache, identifiers and transactions.
#include "HBFoundation/Platform/ObjectGraph/SQLiteConnection-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/SQLiteError-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteTransaction-Internal.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>

using namespace objectgraph;

namespace {

class SQLiteConnectionTest : public ::testing::Test {
protected:
  QString path(const QString& name = u"store.sqlite"_qs) const { return folder_.filePath(name); }

  std::unique_ptr<SQLiteConnection> open(SQLiteOpenMode mode = SQLiteOpenMode::ReadWriteCreate,
                                         Ref<NSError>* error = nullptr, SQLiteOpenOptions options = {}) {
    return SQLiteConnection::open(path(), mode, options, error);
  }

  QTemporaryDir folder_;
};

int sqliteCode(const Ref<NSError>& error) {
  const Ref<NSNumber> code = error->userInfo()->objectForKey(QString(kSQLiteErrorDomain)).as<NSNumber>();
  return code ? code->intValue() : -1;
}

TEST_F(SQLiteConnectionTest, OpensWithTheStorePragmas) {
  std::unique_ptr<SQLiteConnection> connection = open();
  ASSERT_TRUE(connection);
  struct Row { const char* pragma; const char* expected; };
  const Row rows[] = {
      {"PRAGMA journal_mode", "delete"},
      {"PRAGMA synchronous", "3"},  // EXTRA
      {"PRAGMA foreign_keys", "0"},
      {"PRAGMA busy_timeout", "10000"},
      {"PRAGMA query_only", "0"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pragma);
    SQLiteStatementLease statement = connection->uncachedStatement(QString::fromLatin1(row.pragma));
    ASSERT_TRUE(statement);
    ASSERT_EQ(statement->step(), SQLiteStep::Row);
    EXPECT_EQ(statement->columnText(0), QString::fromLatin1(row.expected));
  }
}

// Used only under the store's connection lock: no SQLite mutex per call.
TEST_F(SQLiteConnectionTest, ConnectionsHaveNoMutexOfTheirOwn) {
  std::unique_ptr<SQLiteConnection> connection = open();
  ASSERT_TRUE(connection);
  EXPECT_EQ(sqlite3_db_mutex(connection->handle()), nullptr);
}

// Paths travel inside a "file:" URI (for the "vfs=" parameter): characters with a meaning in
// URIs must stay part of the path, and the journal must sit beside the file under its name.
TEST_F(SQLiteConnectionTest, PathsWithURICharactersOpenTheFileNamedSo) {
  const QString folder = folder_.filePath(u"Plan ?v=1 #2 %41 é"_qs);
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path = folder + u"/Project 50% done?.state"_qs;
  {
    std::unique_ptr<SQLiteConnection> connection =
        SQLiteConnection::open(path, SQLiteOpenMode::ReadWriteCreate, SQLiteOpenOptions{}, nullptr);
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->execute(u"CREATE TABLE ZITEM (Z_PK INTEGER PRIMARY KEY)"_qs));
    SQLiteStatementLease name = connection->uncachedStatement(u"SELECT file FROM pragma_database_list WHERE name='main'"_qs);
    ASSERT_EQ(name->step(), SQLiteStep::Row);
    EXPECT_EQ(name->columnText(0), path);
  }
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{u"Project 50% done?.state"_qs});
  Ref<NSError> error;
  EXPECT_TRUE(SQLiteConnection::open(path, SQLiteOpenMode::ReadOnly, SQLiteOpenOptions{}, &error))
      << NS::description(error).toStdString();
}

TEST_F(SQLiteConnectionTest, AnUnknownVFSIsAnOpenError) {
  SQLiteOpenOptions options;
  options.vfsName = u"no-such-vfs"_qs;
  Ref<NSError> error;
  EXPECT_FALSE(open(SQLiteOpenMode::ReadWriteCreate, &error, options));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kOpenErrorCode);
  EXPECT_FALSE(QFile::exists(path()));
}

// Packages notice other writers by the change counter at header offset 24; in rollback-journal
// mode each commit raises it (WAL would not, which is why it is refused).
TEST_F(SQLiteConnectionTest, EachCommitRaisesTheHeaderChangeCounter) {
  const auto changeCounter = [&] {
    QFile file(path());
    if (!file.open(QIODevice::ReadOnly)) return -1u;
    const QByteArray header = file.read(28);
    return header.size() < 28 ? -1u : qFromBigEndian<quint32>(header.constData() + 24);
  };
  std::unique_ptr<SQLiteConnection> connection = open();
  ASSERT_TRUE(connection->execute(u"CREATE TABLE ZITEM (Z_PK INTEGER PRIMARY KEY)"_qs));
  uint32_t last = changeCounter();
  for (int commit = 0; commit < 3; ++commit) {
    SQLiteTransaction transaction(*connection);
    ASSERT_TRUE(transaction.begin(nullptr));
    ASSERT_TRUE(connection->execute(u"INSERT INTO ZITEM DEFAULT VALUES"_qs));
    ASSERT_TRUE(transaction.commit(nullptr));
    const uint32_t now = changeCounter();
    EXPECT_EQ(now, last + 1);
    last = now;
  }
}

TEST_F(SQLiteConnectionTest, MissingFileIsNoSuchFileUnlessCreating) {
  for (SQLiteOpenMode mode : {SQLiteOpenMode::ReadWrite, SQLiteOpenMode::ReadOnly}) {
    Ref<NSError> error;
    EXPECT_FALSE(open(mode, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), NSCocoaErrorDomain.string());
    EXPECT_EQ(error->code(), NSFileReadNoSuchFileError);
    EXPECT_TRUE(NS::isEqual(error->userInfo()->objectForKey(QString(NSFilePathErrorKey)), Id(path())));
    EXPECT_FALSE(QFile::exists(path()));
  }
  EXPECT_TRUE(open(SQLiteOpenMode::ReadWriteCreate));
  EXPECT_TRUE(QFile::exists(path()));
}

TEST_F(SQLiteConnectionTest, FileThatIsNoDatabaseFailsToOpenAndStaysAsItWas) {
  const QByteArray garbage = QByteArray("This is a text file, not a store.\n").repeated(200);
  {
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(garbage);
  }
  for (SQLiteOpenMode mode : {SQLiteOpenMode::ReadWrite, SQLiteOpenMode::ReadOnly, SQLiteOpenMode::ReadWriteCreate}) {
    Ref<NSError> error;
    EXPECT_FALSE(open(mode, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), kOpenErrorCode);
    EXPECT_EQ(sqliteCode(error), SQLITE_NOTADB);
    EXPECT_FALSE(error->underlyingError()->localizedDescription().isEmpty());
  }
  QFile file(path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), garbage);
}

TEST_F(SQLiteConnectionTest, ReadOnlyConnectionsRefuseWrites) {
  {
    std::unique_ptr<SQLiteConnection> connection = open();
    ASSERT_TRUE(connection->execute(u"CREATE TABLE ZITEM (Z_PK INTEGER PRIMARY KEY, ZNAME TEXT)"_qs));
  }
  SQLiteOpenOptions queryOnly;
  queryOnly.queryOnly = true;
  for (auto [mode, options] : {std::pair{SQLiteOpenMode::ReadOnly, SQLiteOpenOptions{}},
                               std::pair{SQLiteOpenMode::ReadWrite, queryOnly}}) {
    std::unique_ptr<SQLiteConnection> connection = open(mode, nullptr, options);
    ASSERT_TRUE(connection);
    EXPECT_TRUE(connection->isReadOnly());
    EXPECT_FALSE(connection->execute(u"INSERT INTO ZITEM (ZNAME) VALUES ('x')"_qs));
    EXPECT_EQ(connection->lastFailureCode() & 0xff, SQLITE_READONLY);
    SQLiteTransaction transaction(*connection);
    Ref<NSError> error;
    EXPECT_FALSE(transaction.begin(&error) && connection->execute(u"DELETE FROM ZITEM"_qs));
  }
}

// Each storage class through bind and column, with the edges the row codec relies on.
TEST_F(SQLiteConnectionTest, ValuesRoundTripByStorageClass) {
  std::unique_ptr<SQLiteConnection> connection = open();
  ASSERT_TRUE(connection->execute(u"CREATE TABLE ZVALUES (ZVALUE)"_qs));
  using Bind = void (*)(SQLiteStatement&);
  using Check = void (*)(const SQLiteStatement&);
  struct Row {
    const char* name;
    Bind bind;
    int type;
    Check check;
  };
  const Row rows[] = {
      {"Null", [](SQLiteStatement& s) { s.bindNull(1); }, SQLITE_NULL,
       [](const SQLiteStatement& s) { EXPECT_TRUE(s.columnText(0).isNull()); EXPECT_TRUE(s.columnBlob(0).isNull()); }},
      {"NullStringIsNull", [](SQLiteStatement& s) { s.bindText(1, QString()); }, SQLITE_NULL, nullptr},
      {"EmptyStringIsNotNull", [](SQLiteStatement& s) { s.bindText(1, u""_qs); }, SQLITE_TEXT,
       [](const SQLiteStatement& s) { EXPECT_FALSE(s.columnText(0).isNull()); EXPECT_TRUE(s.columnText(0).isEmpty()); }},
      {"NullDataIsNull", [](SQLiteStatement& s) { s.bindBlob(1, QByteArray()); }, SQLITE_NULL, nullptr},
      {"EmptyDataIsAnEmptyBlob", [](SQLiteStatement& s) { s.bindBlob(1, QByteArray("")); }, SQLITE_BLOB,
       [](const SQLiteStatement& s) { EXPECT_FALSE(s.columnBlob(0).isNull()); EXPECT_TRUE(s.columnBlob(0).isEmpty()); }},
      {"Int64Min", [](SQLiteStatement& s) { s.bindInt64(1, std::numeric_limits<int64_t>::min()); }, SQLITE_INTEGER,
       [](const SQLiteStatement& s) { EXPECT_EQ(s.columnInt64(0), std::numeric_limits<int64_t>::min()); }},
      {"Int64Max", [](SQLiteStatement& s) { s.bindInt64(1, std::numeric_limits<int64_t>::max()); }, SQLITE_INTEGER,
       [](const SQLiteStatement& s) { EXPECT_EQ(s.columnInt64(0), std::numeric_limits<int64_t>::max()); }},
      {"DoubleKeepsItsBits", [](SQLiteStatement& s) { s.bindDouble(1, 0.1 + 0.2); }, SQLITE_FLOAT,
       [](const SQLiteStatement& s) { EXPECT_EQ(s.columnDouble(0), 0.1 + 0.2); }},
      {"WholeDoubleStaysReal", [](SQLiteStatement& s) { s.bindDouble(1, 3.0); }, SQLITE_FLOAT, nullptr},
      // Composed and decomposed forms stay apart; non-BMP characters survive UTF-8.
      {"TextKeepsItsUnits", [](SQLiteStatement& s) { s.bindText(1, u"e\u0301 \u00e9 \U0001F600 \"'; --"_qs); },
       SQLITE_TEXT,
       [](const SQLiteStatement& s) { EXPECT_EQ(s.columnText(0), u"e\u0301 \u00e9 \U0001F600 \"'; --"_qs); }},
      {"TextWithNul", [](SQLiteStatement& s) { s.bindText(1, QString(u"a\0b"_qs)); }, SQLITE_TEXT,
       [](const SQLiteStatement& s) { EXPECT_EQ(s.columnText(0).size(), 3); }},
      {"BlobWithZeros", [](SQLiteStatement& s) { s.bindBlob(1, QByteArray("\0\1\0", 3)); }, SQLITE_BLOB,
       [](const SQLiteStatement& s) { EXPECT_EQ(s.columnBlob(0), QByteArray("\0\1\0", 3)); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(connection->execute(u"DELETE FROM ZVALUES"_qs));
    {
      SQLiteStatementLease insert = connection->statement(u"INSERT INTO ZVALUES (ZVALUE) VALUES (?)"_qs);
      row.bind(*insert);
      ASSERT_TRUE(insert->run());
    }
    SQLiteStatementLease select = connection->statement(u"SELECT ZVALUE FROM ZVALUES"_qs);
    ASSERT_EQ(select->step(), SQLiteStep::Row);
    EXPECT_EQ(select->columnType(0), row.type);
    EXPECT_EQ(select->columnIsNull(0), row.type == SQLITE_NULL);
    if (row.check) row.check(*select);
  }
}

TEST_F(SQLiteConnectionTest, CachedStatementsAreReusedAndNestedUsesGetTheirOwn) {
  std::unique_ptr<SQLiteConnection> connection = open();
  ASSERT_TRUE(connection->execute(u"CREATE TABLE ZITEM (Z_PK INTEGER PRIMARY KEY)"_qs));
  for (int key = 1; key <= 3; ++key) {
    SQLiteStatementLease insert = connection->statement(u"INSERT INTO ZITEM (Z_PK) VALUES (?)"_qs);
    insert->bindInt64(1, key);
    ASSERT_TRUE(insert->run());
  }
  const QString sql = u"SELECT Z_PK FROM ZITEM ORDER BY Z_PK"_qs;
  SQLiteStatement* first = nullptr;
  {
    SQLiteStatementLease outer = connection->statement(sql);
    first = &*outer;
    ASSERT_EQ(outer->step(), SQLiteStep::Row);
    // The same text while the outer use is mid-rows: a separate statement, which starts over.
    SQLiteStatementLease inner = connection->statement(sql);
    EXPECT_NE(&*inner, first);
    ASSERT_EQ(inner->step(), SQLiteStep::Row);
    EXPECT_EQ(inner->columnInt64(0), 1);
    ASSERT_EQ(outer->step(), SQLiteStep::Row);
    EXPECT_EQ(outer->columnInt64(0), 2);
  }
  // Released leases were reset: the cached statement is lent again and starts at the first row.
  SQLiteStatementLease again = connection->statement(sql);
  EXPECT_EQ(&*again, first);
  ASSERT_EQ(again->step(), SQLiteStep::Row);
  EXPECT_EQ(again->columnInt64(0), 1);
}

TEST_F(SQLiteConnectionTest, CachedStatementsSurviveSchemaChangesOfAnotherConnection) {
  std::unique_ptr<SQLiteConnection> connection = open();
  ASSERT_TRUE(connection->execute(u"CREATE TABLE ZITEM (Z_PK INTEGER PRIMARY KEY)"_qs));
  const QString sql = u"SELECT count(*) FROM ZITEM"_qs;
  ASSERT_EQ(connection->statement(sql)->step(), SQLiteStep::Row);
  {
    std::unique_ptr<SQLiteConnection> other = open(SQLiteOpenMode::ReadWrite);
    ASSERT_TRUE(other->execute(u"CREATE TABLE ZOTHER (Z_PK INTEGER PRIMARY KEY)"_qs));
    ASSERT_TRUE(other->execute(u"DROP TABLE ZOTHER"_qs));
    ASSERT_TRUE(other->execute(u"VACUUM"_qs));
  }
  SQLiteStatementLease select = connection->statement(sql);
  ASSERT_EQ(select->step(), SQLiteStep::Row);
  EXPECT_EQ(select->columnInt64(0), 0);
}

TEST_F(SQLiteConnectionTest, FailuresCarrySQLiteCodeAndMessage) {
  std::unique_ptr<SQLiteConnection> connection = open();
  EXPECT_FALSE(connection->statement(u"SELECT * FROM ZMISSING"_qs));
  const Ref<NSError> error = connection->errorWithCode(kSaveErrorCode, u"why"_qs);
  EXPECT_EQ(error->domain(), NSCocoaErrorDomain.string());
  EXPECT_EQ(error->code(), kSaveErrorCode);
  EXPECT_EQ(sqliteCode(error), SQLITE_ERROR);
  ASSERT_TRUE(error->underlyingError());
  EXPECT_EQ(error->underlyingError()->domain(), kSQLiteErrorDomain.string());
  EXPECT_TRUE(error->underlyingError()->localizedDescription().contains(u"no such table: ZMISSING"_qs));
  EXPECT_EQ(error->localizedFailureReason(), u"why"_qs);

  ASSERT_TRUE(connection->execute(u"CREATE TABLE ZITEM (Z_PK INTEGER PRIMARY KEY)"_qs));
  ASSERT_TRUE(connection->execute(u"INSERT INTO ZITEM (Z_PK) VALUES (1)"_qs));
  EXPECT_FALSE(connection->execute(u"INSERT INTO ZITEM (Z_PK) VALUES (1)"_qs));
  EXPECT_EQ(connection->lastFailureCode(), SQLITE_CONSTRAINT_PRIMARYKEY);  // extended codes
}

TEST_F(SQLiteConnectionTest, SchemaQueriesBindTheirNames) {
  std::unique_ptr<SQLiteConnection> connection = open();
  ASSERT_TRUE(connection->execute(u"CREATE TABLE ZEVENT (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, ZNAME TEXT)"_qs));
  bool exists = false;
  ASSERT_TRUE(connection->tableExists(u"ZEVENT"_qs, &exists));
  EXPECT_TRUE(exists);
  // A name that would break SQL built by hand is only a value here.
  ASSERT_TRUE(connection->tableExists(u"ZEVENT' OR '1'='1"_qs, &exists));
  EXPECT_FALSE(exists);
  QStringList columns;
  ASSERT_TRUE(connection->columnNames(u"ZEVENT"_qs, &columns));
  EXPECT_EQ(columns, (QStringList{u"Z_PK"_qs, u"Z_ENT"_qs, u"ZNAME"_qs}));
  ASSERT_TRUE(connection->columnNames(u"ZMISSING"_qs, &columns));
  EXPECT_TRUE(columns.isEmpty());
}

TEST(SQLiteConnection, QuotesOnlyASCIIIdentifiers) {
  struct Row { const char16_t* name; bool valid; };
  const Row rows[] = {
      {u"ZEVENT", true}, {u"Z_PK", true}, {u"_private", true}, {u"ZIDINEVENT_", true}, {u"z1", true},
      {u"", false}, {u"1Z", false}, {u"Z EVENT", false}, {u"Z\"EVENT", false}, {u"ZÉVÉNEMENT", false},
      {u"Z;DROP", false}, {u"Z-EVENT", false},
  };
  for (const Row& row : rows) {
    const QString name = QString::fromUtf16(row.name);
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(SQLiteConnection::isValidIdentifier(name), row.valid);
    if (row.valid) {
      EXPECT_EQ(SQLiteConnection::quotedIdentifier(name), u'"' + name + u'"');
    } else {
      EXPECT_EQ(HB::Testing::raisedName([&] { SQLiteConnection::quotedIdentifier(name); }),
                u"NSInvalidArgumentException"_qs);
    }
  }
}

TEST_F(SQLiteConnectionTest, TransactionsRollBackUnlessCommitted) {
  std::unique_ptr<SQLiteConnection> connection = open();
  ASSERT_TRUE(connection->execute(u"CREATE TABLE ZITEM (Z_PK INTEGER PRIMARY KEY)"_qs));
  const auto count = [&] {
    SQLiteStatementLease select = connection->statement(u"SELECT count(*) FROM ZITEM"_qs);
    return select->step() == SQLiteStep::Row ? select->columnInt64(0) : -1;
  };
  {
    SQLiteTransaction transaction(*connection);
    ASSERT_TRUE(transaction.begin(nullptr));
    EXPECT_TRUE(connection->isInTransaction());
    ASSERT_TRUE(connection->execute(u"INSERT INTO ZITEM DEFAULT VALUES"_qs));
  }  // left without commit
  EXPECT_FALSE(connection->isInTransaction());
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(HB::Testing::raisedName([&] {
              SQLiteTransaction transaction(*connection);
              ASSERT_TRUE(transaction.begin(nullptr));
              ASSERT_TRUE(connection->execute(u"INSERT INTO ZITEM DEFAULT VALUES"_qs));
              NSException::raise(u"NSInternalInconsistencyException"_qs, u"thrown mid-save"_qs);
            }),
            u"NSInternalInconsistencyException"_qs);
  EXPECT_FALSE(connection->isInTransaction());
  EXPECT_EQ(count(), 0);
  {
    SQLiteTransaction transaction(*connection);
    ASSERT_TRUE(transaction.begin(nullptr));
    ASSERT_TRUE(connection->execute(u"INSERT INTO ZITEM DEFAULT VALUES"_qs));
    Ref<NSError> error;
    ASSERT_TRUE(transaction.commit(&error));
  }
  EXPECT_EQ(count(), 1);
  EXPECT_FALSE(QFile::exists(path() + u"-journal"_qs));  // DELETE mode: no journal after a commit
}

// A second writer waits for the write lock up to the busy timeout; meanwhile a reader still reads.
TEST_F(SQLiteConnectionTest, ImmediateTransactionsTakeTheWriteLockAtOnce) {
  std::unique_ptr<SQLiteConnection> writer = open();
  ASSERT_TRUE(writer->execute(u"CREATE TABLE ZITEM (Z_PK INTEGER PRIMARY KEY)"_qs));
  std::unique_ptr<SQLiteConnection> other = open(SQLiteOpenMode::ReadWrite);
  SQLiteTransaction transaction(*writer);
  ASSERT_TRUE(transaction.begin(nullptr));
  sqlite3_busy_timeout(other->handle(), 0);  // fail at once instead of waiting ten seconds
  SQLiteTransaction second(*other);
  Ref<NSError> error;
  EXPECT_FALSE(second.begin(&error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), kSaveErrorCode);
  EXPECT_EQ(sqliteCode(error), SQLITE_BUSY);
  SQLiteStatementLease read = other->statement(u"SELECT count(*) FROM ZITEM"_qs);
  EXPECT_EQ(read->step(), SQLiteStep::Row);
}

}  // namespace
