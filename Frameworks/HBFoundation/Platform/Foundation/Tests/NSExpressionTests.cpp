// NSExpression: values of each expression type and function, the written text, substitution
// and the errors of bad function arguments.
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSExpression.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

namespace {

Id number(double v) { return NSNumber::numberWithDouble(v); }
Id integer(int64_t v) { return NSNumber::numberWithLongLong(v); }

TEST(NSExpression, ValuesFromATable) {
  const Ref<NSDictionary> object = NSDictionary::of({{Id(u"name"_qs), Id(u"Ada"_qs)},
                                                     {Id(u"sizes"_qs), NSArray::of({integer(3), integer(1), integer(2)})},
                                                     {Id(u"inner"_qs), NSDictionary::of({{Id(u"x"_qs), integer(7)}})}});
  const Ref<NSDictionary> bindings = NSDictionary::of({{Id(u"v"_qs), integer(4)}, {Id(u"d"_qs), NSDictionary::of({{Id(u"k"_qs), Id(u"w"_qs)}})}});
  struct Row {
    const char* format;
    Id expected;
    NSExpressionType type;
  };
  const Row rows[] = {
      {"42", integer(42), NSConstantValueExpressionType},
      {"'text'", Id(u"text"_qs), NSConstantValueExpressionType},
      {"nil", nullptr, NSConstantValueExpressionType},
      {"name", Id(u"Ada"_qs), NSKeyPathExpressionType},
      {"inner.x", integer(7), NSKeyPathExpressionType},
      {"sizes.@count", NSNumber::numberWithUnsignedLongLong(3), NSKeyPathExpressionType},
      {"sizes.@max", integer(3), NSKeyPathExpressionType},
      {"$v", integer(4), NSVariableExpressionType},
      {"$d.k", Id(u"w"_qs), NSKeyPathExpressionType},
      {"{1, 'a'}", NSArray::of({integer(1), Id(u"a"_qs)}), NSAggregateExpressionType},
      {"sum(sizes)", integer(6), NSFunctionExpressionType},
      {"sum({1.5, 2})", number(3.5), NSFunctionExpressionType},
      {"count(sizes)", integer(3), NSFunctionExpressionType},
      {"average(sizes)", integer(2), NSFunctionExpressionType},
      {"max(sizes) - min(sizes)", integer(2), NSFunctionExpressionType},
      {"average({})", nullptr, NSFunctionExpressionType},
      {"$v * (2 + 3)", integer(20), NSFunctionExpressionType},
      {"7 / 2", number(3.5), NSFunctionExpressionType},
      {"2 ** 10", integer(1024), NSFunctionExpressionType},
      {"floor(2.7) + ceiling(2.2)", integer(5), NSFunctionExpressionType},
      {"missing + 1", nullptr, NSFunctionExpressionType},  // nil operands give nil
      {"uppercase(name)", Id(u"ADA"_qs), NSFunctionExpressionType},
      {"CAST('2.5', 'NSNumber')", number(2.5), NSConstantValueExpressionType},
      {"CAST(60, 'NSDate') - CAST(0, 'NSDate')", integer(60), NSFunctionExpressionType},
      {"CAST(name, 'NSString')", Id(u"Ada"_qs), NSFunctionExpressionType},
      {"TERNARY($v > 3, 'big', 'small')", Id(u"big"_qs), NSConditionalExpressionType},
      {"SUBQUERY(sizes, $s, $s >= 2)", NSArray::of({integer(3), integer(2)}), NSSubqueryExpressionType},
      {"SELF.name", Id(u"Ada"_qs), NSKeyPathExpressionType},
      {"median(sizes)", integer(2), NSFunctionExpressionType},
      {"median({4, 1, 3, 2})", number(2.5), NSFunctionExpressionType},  // an even count: the mean of the middle two
      {"median({})", nullptr, NSFunctionExpressionType},
      {"mode({1, 3, 2, 3, 1})", NSArray::of({integer(1), integer(3)}), NSFunctionExpressionType},  // every most frequent value
      {"mode({})", NSArray::array(), NSFunctionExpressionType},
      {"stddev({2, 4, 4, 4, 5, 5, 7, 9})", number(2), NSFunctionExpressionType},  // of the population
      {"trunc(-2.7) + trunc(7)", number(5), NSFunctionExpressionType},
      {"exp(0) + ln(1)", number(1), NSFunctionExpressionType},
      {"log(1000)", number(3), NSFunctionExpressionType},  // base 10
      {"bitwiseAnd:with:(12, 10)", integer(8), NSFunctionExpressionType},
      {"bitwiseOr:with:(12, 10)", integer(14), NSFunctionExpressionType},
      {"bitwiseXor:with:(12, 10)", integer(6), NSFunctionExpressionType},
      {"leftshift:by:(3, 4)", integer(48), NSFunctionExpressionType},
      {"rightshift:by:(-16, 2)", integer(-4), NSFunctionExpressionType},
      {"onesComplement:(0)", integer(-1), NSFunctionExpressionType},
      {"noindex:(name)", Id(u"Ada"_qs), NSFunctionExpressionType},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    const Ref<NSExpression> e = NSExpression::expressionWithFormat(QString::fromUtf8(row.format));
    EXPECT_EQ(e->expressionType(), row.type);
    const Id value = e->expressionValueWithObjectContext(object, bindings);
    EXPECT_TRUE(NS::isEqual(value, row.expected)) << NS::description(value).toStdString();
    // The written text parses to an equal expression.
    EXPECT_TRUE(NS::isEqual(NSExpression::expressionWithFormat(e->description()), e)) << e->description().toStdString();
  }
  EXPECT_TRUE(NSExpression::expressionWithFormat(u"SELF"_qs)->expressionValueWithObjectContext(object, nullptr) == Id(object));
}

TEST(NSExpression, RandomAnswersANumberFromZeroToBelowOne) {
  const Ref<NSExpression> e = NSExpression::expressionWithFormat(u"random()"_qs);
  EXPECT_EQ(e->description(), u"random()"_qs);
  EXPECT_TRUE(NS::isEqual(NSExpression::expressionWithFormat(e->description()), e));
  for (int i = 0; i < 100; ++i) {
    const double value = NS::unbox<double>(e->expressionValueWithObjectContext(nullptr, nullptr));
    EXPECT_GE(value, 0.0);
    EXPECT_LT(value, 1.0);
  }
}

TEST(NSExpression, WrittenTextOfFunctionsParsesAgain) {
  for (const char* text : {"median:(sizes)", "mode:({1, 2})", "stddev:(sizes)", "trunc:(1.5)", "exp:(1)", "ln:(x)",
                           "log:(x)", "bitwiseAnd:with:(a, 1)", "bitwiseOr:with:(a, 1)", "bitwiseXor:with:(a, 1)",
                           "leftshift:by:(a, 2)", "rightshift:by:(a, 2)", "onesComplement:(a)", "noindex:(a)"}) {
    SCOPED_TRACE(text);
    const Ref<NSExpression> e = NSExpression::expressionWithFormat(QString::fromUtf8(text));
    EXPECT_EQ(e->description(), QString::fromUtf8(text));
  }
  // Shifts beyond the width of an integer, and by a negative count.
  const auto value = [](const char* format) {
    return NSExpression::expressionWithFormat(QString::fromUtf8(format))->expressionValueWithObjectContext(nullptr, nullptr);
  };
  EXPECT_TRUE(NS::isEqual(value("leftshift:by:(1, 64)"), integer(0)));
  EXPECT_TRUE(NS::isEqual(value("rightshift:by:(-1, 70)"), integer(-1)));
  EXPECT_EQ(HB::Testing::raisedName([&] { value("leftshift:by:(1, -1)"); }), NSInvalidArgumentException);
}

TEST(NSExpression, BadFunctionArgumentsRaise) {
  for (const char* format : {"sum('a')", "abs('x')", "1 + 'x'", "lowercase(3)", "CAST({1}, 'NSDate')", "sum({1, 'b'})",
                             "$undefined", "count(3)"}) {
    SCOPED_TRACE(format);
    const Ref<NSExpression> e = NSExpression::expressionWithFormat(QString::fromUtf8(format));
    EXPECT_EQ(HB::Testing::raisedName([&] { e->expressionValueWithObjectContext(nullptr, nullptr); }),
              NSInvalidArgumentException);
  }
  // A constant that cannot be cast is refused while parsing.
  EXPECT_EQ(HB::Testing::raisedName([] { NSExpression::expressionWithFormat(u"CAST('x', 'NSDate')"_qs); }),
            NSInvalidArgumentException);
  EXPECT_EQ(HB::Testing::raisedName([] { NSExpression::expressionForFunctionArguments(u"sum:"_qs, {}); }),
            NSInvalidArgumentException);
  EXPECT_EQ(HB::Testing::raisedName([] { NSExpression::expressionForKeyPath(QString()); }), NSInvalidArgumentException);
}

TEST(NSExpression, WrittenTextOfConstantsAndKeyPaths) {
  struct Row {
    Id value;
    const char* text;
  };
  const Row rows[] = {
      {nullptr, "nil"},
      {Id(u"a\"b\\c\u0001"_qs), "\"a\\\"b\\\\c\\u0001\""},
      {number(0.1), "0.1"},
      {NSNumber::yes(), "1"},
      {NSDate::dateWithTimeIntervalSinceReferenceDate(-1.25), "CAST(-1.25, \"NSDate\")"},
      {NSArray::of({integer(1), NSArray::of({Id(u"x"_qs)})}), "{1, {\"x\"}}"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const Ref<NSExpression> e = NSExpression::expressionForConstantValue(row.value);
    EXPECT_EQ(e->description(), QString::fromUtf8(row.text));
    // Constants read back as equal values (collections as aggregates of them).
    const Id back = NSExpression::expressionWithFormat(e->description())->expressionValueWithObjectContext(nullptr, nullptr);
    EXPECT_TRUE(NS::isEqual(back, row.value)) << NS::description(back).toStdString();
  }
  EXPECT_EQ(NSExpression::expressionForKeyPath(u"size.order"_qs)->description(), u"#size.order"_qs);
  EXPECT_EQ(NSExpression::expressionForKeyPath(u"tasks.@count"_qs)->description(), u"tasks.@count"_qs);
}

TEST(NSExpression, SubstitutionKeepsTheReceiverWhenNothingChanges) {
  const Ref<NSExpression> e = NSExpression::expressionWithFormat(u"$a + $b"_qs);
  const Ref<NSExpression> partial =
      e->expressionBySubstitutingVariablesIfPresent(NSDictionary::of({{Id(u"a"_qs), integer(1)}}));
  EXPECT_EQ(partial->description(), u"1 + $b"_qs);
  EXPECT_EQ(HB::Testing::raisedName([&] { e->expressionWithSubstitutionVariables(NSDictionary::dictionary()); }),
            NSInvalidArgumentException);
  const Ref<NSExpression> constant = NSExpression::expressionWithFormat(u"name + 1"_qs);
  EXPECT_EQ(constant->expressionWithSubstitutionVariables(nullptr), constant);
}

}  // namespace
