// SQLiteFunctions: the store connections' collations and matching functions answer as the
// in-memory comparison does, row for row.
#include "HBFoundation/Platform/ObjectGraph/SQLiteConnection-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteStatement-Internal.h"

#include "HBFoundation/Platform/Foundation/NSComparisonPredicate.h"
#include "HBFoundation/Platform/Foundation/NSString-Comparison.h"
#include "HBFoundation/Platform/Foundation/NSString.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace objectgraph;

namespace {

class SQLiteFunctionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    connection_ = SQLiteConnection::open(folder_.filePath(u"f.sqlite"_qs), SQLiteOpenMode::ReadWriteCreate, {}, nullptr);
    ASSERT_TRUE(connection_);
  }
  QTemporaryDir folder_;
  std::unique_ptr<SQLiteConnection> connection_;
};

TEST_F(SQLiteFunctionsTest, CollationsOrderAsTheStringComparisons) {
  const QStringList names = {u"b"_qs, u"A"_qs, u"a10"_qs, u"a2"_qs, u"É"_qs, u"e"_qs, u"Z"_qs, u"ä"_qs, u"E\u0301"_qs};
  ASSERT_TRUE(connection_->execute(u"CREATE TABLE t (name TEXT)"_qs));
  for (const QString& name : names) {
    SQLiteStatementLease insert = connection_->statement(u"INSERT INTO t (name) VALUES (?)"_qs);
    ASSERT_TRUE(insert);
    insert->bindText(1, name);
    ASSERT_EQ(insert->step(), SQLiteStep::Done);
  }
  struct Row {
    const char* collation;
    NSComparisonResult (*compare)(const QString&, const QString&);
  };
  const Row rows[] = {
      {"hb_compare", [](const QString& a, const QString& b) { return NSString::stringWithString(a)->compare(Id(NSString::stringWithString(b))); }},
      {"hb_nocase", &NS::caseInsensitiveCompare},
      {"hb_localized", &NS::localizedCompare},
      {"hb_localized_nocase", &NS::localizedCaseInsensitiveCompare},
      {"hb_standard", &NS::localizedStandardCompare},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.collation);
    // Stable sort: names the comparison holds equal keep their insertion order, as rowids do.
    QStringList expected = names;
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const QString& a, const QString& b) { return row.compare(a, b) == NSOrderedAscending; });
    SQLiteStatementLease select = connection_->statement(
        u"SELECT name FROM t ORDER BY name COLLATE %1, rowid"_qs.arg(QString::fromLatin1(row.collation)));
    ASSERT_TRUE(select);
    QStringList got;
    while (select->step() == SQLiteStep::Row) got += select->columnText(0);
    EXPECT_EQ(got, expected);
  }
}

TEST_F(SQLiteFunctionsTest, MatchingAgreesWithPredicateEvaluation) {
  struct Row {
    const char* name;
    NSPredicateOperatorType type;
    NSComparisonPredicateOptions options;
    QString text, pattern;
    bool expected;
  };
  const auto cd = NSCaseInsensitivePredicateOption | NSDiacriticInsensitivePredicateOption;
  const Row rows[] = {
      {"begins, plain", NSBeginsWithPredicateOperatorType, {}, u"Résumé"_qs, u"Ré"_qs, true},
      {"begins, case differs", NSBeginsWithPredicateOperatorType, {}, u"Résumé"_qs, u"ré"_qs, false},
      {"begins [c]", NSBeginsWithPredicateOperatorType, NSCaseInsensitivePredicateOption, u"Résumé"_qs, u"ré"_qs, true},
      {"ends [cd]", NSEndsWithPredicateOperatorType, cd, u"Résumé"_qs, u"SUME"_qs, true},
      {"contains [d], decomposed text", NSContainsPredicateOperatorType, NSDiacriticInsensitivePredicateOption,
       u"cafe\u0301 noir"_qs, u"café"_qs, true},
      {"like", NSLikePredicateOperatorType, {}, u"plan-2024.txt"_qs, u"plan-*.t?t"_qs, true},
      {"like [c] no match", NSLikePredicateOperatorType, NSCaseInsensitivePredicateOption, u"plan.csv"_qs, u"*.TXT"_qs, false},
      {"matches", NSMatchesPredicateOperatorType, {}, u"A-17"_qs, u"[A-Z]-[0-9]+"_qs, true},
      {"matches is whole-string", NSMatchesPredicateOperatorType, {}, u"xA-17"_qs, u"[A-Z]-[0-9]+"_qs, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const bool inMemory = NSComparisonPredicate::compareValues(row.type, row.options, NSString::stringWithString(row.text),
                                                               NSString::stringWithString(row.pattern));
    EXPECT_EQ(inMemory, row.expected);
    SQLiteStatementLease select = connection_->statement(u"SELECT hb_match(?, ?, ?, ?)"_qs);
    ASSERT_TRUE(select);
    select->bindInt64(1, int64_t(row.type));
    select->bindInt64(2, int64_t(row.options));
    select->bindText(3, row.text);
    select->bindText(4, row.pattern);
    ASSERT_EQ(select->step(), SQLiteStep::Row);
    EXPECT_EQ(select->columnInt64(0) != 0, row.expected);
  }
}

TEST_F(SQLiteFunctionsTest, StringComparisonsUnderOptionsAnswerAsInMemory) {
  const NSComparisonPredicateOptions c = NSCaseInsensitivePredicateOption, d = NSDiacriticInsensitivePredicateOption;
  struct Row {
    NSPredicateOperatorType type;
    NSComparisonPredicateOptions options;
    QString a, b;
  };
  const Row rows[] = {
      {NSEqualToPredicateOperatorType, c | d, u"\u00C9mile"_qs, u"EMILE"_qs},
      {NSEqualToPredicateOperatorType, c, u"\u00C9mile"_qs, u"EMILE"_qs},
      {NSEqualToPredicateOperatorType, d, u"E\u0301mile"_qs, u"\u00C9mile"_qs},
      {NSNotEqualToPredicateOperatorType, c, u"abc"_qs, u"ABC"_qs},
      {NSLessThanPredicateOperatorType, c | d, u"\u00E9clair"_qs, u"Eclipse"_qs},
      {NSGreaterThanOrEqualToPredicateOperatorType, c, u"b"_qs, u"A"_qs},
      {NSLessThanOrEqualToPredicateOperatorType, d, u"\u00C5"_qs, u"A"_qs},
      {NSGreaterThanPredicateOperatorType, NSNormalizedPredicateOption, u"a"_qs, u"B"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE((row.a + u' ' + NSComparisonPredicate::operatorName(row.type) + u' ' + row.b).toStdString());
    const bool inMemory = NSComparisonPredicate::compareValues(row.type, row.options, NSString::stringWithString(row.a),
                                                               NSString::stringWithString(row.b));
    SQLiteStatementLease select = connection_->statement(u"SELECT hb_string_compare(?, ?, ?, ?)"_qs);
    ASSERT_TRUE(select);
    select->bindInt64(1, int64_t(row.type));
    select->bindInt64(2, int64_t(row.options));
    select->bindText(3, row.a);
    select->bindText(4, row.b);
    ASSERT_EQ(select->step(), SQLiteStep::Row);
    EXPECT_EQ(select->columnInt64(0) != 0, inMemory);
  }
  SQLiteStatementLease nulls = connection_->statement(u"SELECT hb_string_compare(4, 1, NULL, 'a')"_qs);
  ASSERT_EQ(nulls->step(), SQLiteStep::Row);
  EXPECT_TRUE(nulls->columnIsNull(0));
  SQLiteStatementLease bad = connection_->statement(u"SELECT hb_string_compare(8, 0, 'a', 'a')"_qs);
  EXPECT_EQ(bad->step(), SQLiteStep::Failed);
}

TEST_F(SQLiteFunctionsTest, NullsGiveNullAndBadInputGivesAnSQLError) {
  {
    SQLiteStatementLease select = connection_->statement(u"SELECT hb_match(8, 0, NULL, 'a'), hb_regexp('a', NULL)"_qs);
    ASSERT_TRUE(select);
    ASSERT_EQ(select->step(), SQLiteStep::Row);
    EXPECT_TRUE(select->columnIsNull(0));
    EXPECT_TRUE(select->columnIsNull(1));
  }
  for (const QString& sql : {u"SELECT hb_regexp('a', '(')"_qs, u"SELECT hb_match(4, 0, 'a', 'a')"_qs}) {
    SCOPED_TRACE(sql.toStdString());
    SQLiteStatementLease select = connection_->statement(sql);
    ASSERT_TRUE(select);
    EXPECT_EQ(select->step(), SQLiteStep::Failed);
  }
}

}  // namespace

namespace {

TEST_F(SQLiteFunctionsTest, KeyListsOfAnyLengthSelectRowsThroughOneStatement) {
  ASSERT_TRUE(connection_->execute(u"CREATE TABLE z (Z_PK INTEGER PRIMARY KEY, ZNAME TEXT)"_qs));
  ASSERT_TRUE(connection_->execute(u"BEGIN"_qs));
  for (int64_t key = 1; key <= 2000; ++key) {
    SQLiteStatementLease insert = connection_->statement(u"INSERT INTO z (Z_PK, ZNAME) VALUES (?, ?)"_qs);
    insert->bindInt64(1, key);
    insert->bindText(2, QString::number(key));
    ASSERT_EQ(insert->step(), SQLiteStep::Done);
  }
  ASSERT_TRUE(connection_->execute(u"COMMIT"_qs));
  // More keys than SQLite allows variables by default, some of them matching no row.
  std::vector<int64_t> keys;
  for (int64_t key = 0; key <= 40000; key += 2) keys.push_back(key);
  const auto count = [&](const std::vector<int64_t>* list, const char* sql) {
    SQLiteStatementLease select = connection_->statement(QString::fromLatin1(sql));
    EXPECT_TRUE(select);
    select->bindKeys(1, list);
    EXPECT_EQ(select->step(), SQLiteStep::Row);
    return select->columnInt64(0);
  };
  EXPECT_EQ(count(&keys, "SELECT COUNT(*) FROM z WHERE Z_PK IN hb_keys(?)"), 1000);
  EXPECT_EQ(count(&keys, "SELECT COUNT(*) FROM z WHERE Z_PK NOT IN hb_keys(?)"), 1000);
  const std::vector<int64_t> none;
  EXPECT_EQ(count(&none, "SELECT COUNT(*) FROM z WHERE Z_PK IN hb_keys(?)"), 0);
  EXPECT_EQ(count(nullptr, "SELECT COUNT(*) FROM z WHERE Z_PK IN hb_keys(?)"), 0) << "an unbound list holds no keys";
}

}  // namespace
