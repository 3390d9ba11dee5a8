// SQLiteSchema: tables and indexes from names, and names that would change the SQL refused.
#include "HBFoundation/Platform/ObjectGraph/SQLiteSchema-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/SQLiteConnection-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteError-Internal.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace objectgraph;

namespace {

TEST(SQLiteSchema, CreatesTablesAndIndexesUnderTheirNames) {
  QTemporaryDir folder;
  std::unique_ptr<SQLiteConnection> connection = SQLiteConnection::open(
      folder.filePath(u"store.sqlite"_qs), SQLiteOpenMode::ReadWriteCreate, SQLiteOpenOptions{}, nullptr);
  const std::vector<SQLiteColumn> columns = {
      {u"Z_PK"_qs, SQLiteColumnType::IntegerPrimaryKey}, {u"Z_ENT"_qs, SQLiteColumnType::Integer},
      {u"Z_OPT"_qs, SQLiteColumnType::Integer},         {u"ZDURATION"_qs, SQLiteColumnType::Real},
      {u"ZCOST"_qs, SQLiteColumnType::Numeric},         {u"ZNAME"_qs, SQLiteColumnType::Text},
      {u"ZIDINEVENT_"_qs, SQLiteColumnType::Blob},
  };
  Ref<NSError> error;
  ASSERT_TRUE(SQLiteSchema::createTable(*connection, u"ZEVENT"_qs, columns, &error)) << NS::description(error).toStdString();
  ASSERT_TRUE(SQLiteSchema::createIndex(*connection, u"ZEVENT_ZNAME_INDEX"_qs, u"ZEVENT"_qs, {u"ZNAME"_qs}, &error));
  ASSERT_TRUE(SQLiteSchema::createIndex(*connection, u"Z_Event_1"_qs, u"ZEVENT"_qs, {u"Z_ENT"_qs, u"ZNAME"_qs}, &error));

  SQLiteStatementLease info = connection->statement(u"SELECT name, type, pk FROM pragma_table_info('ZEVENT') ORDER BY cid"_qs);
  const char* types[] = {"INTEGER", "INTEGER", "INTEGER", "REAL", "NUMERIC", "TEXT", "BLOB"};
  for (size_t i = 0; i < columns.size(); ++i) {
    ASSERT_EQ(info->step(), SQLiteStep::Row);
    EXPECT_EQ(info->columnText(0), columns[i].name);
    EXPECT_EQ(info->columnText(1), QString::fromLatin1(types[i]));
    EXPECT_EQ(info->columnInt64(2), i == 0 ? 1 : 0);
  }
  SQLiteStatementLease indexes =
      connection->statement(u"SELECT name FROM sqlite_schema WHERE type='index' AND tbl_name='ZEVENT' ORDER BY name"_qs);
  ASSERT_EQ(indexes->step(), SQLiteStep::Row);
  EXPECT_EQ(indexes->columnText(0), u"ZEVENT_ZNAME_INDEX"_qs);
  ASSERT_EQ(indexes->step(), SQLiteStep::Row);
  EXPECT_EQ(indexes->columnText(0), u"Z_Event_1"_qs);

  // A table that exists already is a save error with SQLite's message.
  EXPECT_FALSE(SQLiteSchema::createTable(*connection, u"ZEVENT"_qs, columns, &error));
  EXPECT_EQ(error->code(), kSaveErrorCode);
  EXPECT_TRUE(error->underlyingError()->localizedDescription().contains(u"already exists"_qs));
}

TEST(SQLiteSchema, NamesThatAreNoIdentifiersRaise) {
  const QString injected = u"ZEVENT (Z_PK INTEGER); DROP TABLE Z_METADATA; --"_qs;
  const std::vector<SQLiteColumn> good = {{u"Z_PK"_qs, SQLiteColumnType::IntegerPrimaryKey}};
  const std::vector<SQLiteColumn> badColumn = {{u"ZNAME\" TEXT, \"ZOTHER"_qs, SQLiteColumnType::Text}};
  EXPECT_EQ(HB::Testing::raisedName([&] { SQLiteSchema::createTableSQL(injected, good); }),
            u"NSInvalidArgumentException"_qs);
  EXPECT_EQ(HB::Testing::raisedName([&] { SQLiteSchema::createTableSQL(u"ZEVENT"_qs, badColumn); }),
            u"NSInvalidArgumentException"_qs);
  EXPECT_EQ(HB::Testing::raisedName([&] { SQLiteSchema::createIndexSQL(u"I"_qs, u"ZEVENT"_qs, {u"ZNAME DESC"_qs}); }),
            u"NSInvalidArgumentException"_qs);
  EXPECT_EQ(SQLiteSchema::createIndexSQL(u"I"_qs, u"ZEVENT"_qs, {u"ZNAME"_qs}),
            u"CREATE INDEX \"I\" ON \"ZEVENT\" (\"ZNAME\")"_qs);
}

}  // namespace
