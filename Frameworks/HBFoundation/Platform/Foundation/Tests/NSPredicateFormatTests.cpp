// NSPredicate format strings: the grammar from a table of good and bad texts, the canonical
// writer and its round trip, format arguments, the tree's accessors and deep nesting.
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSComparisonPredicate.h"
#include "HBFoundation/Platform/Foundation/NSCompoundPredicate.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSExpression.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

Ref<NSPredicate> parse(const QString& format) { return NSPredicate::predicateWithFormat(format); }

struct FormatRow {
  const char* name;
  const char* input;
  const char* canonical;  // what predicateFormat writes
};

class NSPredicateGrammar : public testing::TestWithParam<FormatRow> {};

// Parse, write, parse again: the second tree equals the first and writes the same text.
TEST_P(NSPredicateGrammar, ParsesWritesAndRoundTrips) {
  const FormatRow& row = GetParam();
  const Ref<NSPredicate> first = parse(QString::fromUtf8(row.input));
  ASSERT_TRUE(first);
  const QString written = first->predicateFormat();
  EXPECT_EQ(written, QString::fromUtf8(row.canonical));
  const Ref<NSPredicate> second = parse(written);
  EXPECT_TRUE(NS::isEqual(first, second)) << second->predicateFormat().toStdString();
  EXPECT_EQ(first->hash(), second->hash());
  EXPECT_EQ(second->predicateFormat(), written);
}

INSTANTIATE_TEST_SUITE_P(Rows, NSPredicateGrammar, testing::Values(
    FormatRow{"Equal", "a == 1", "a == 1"},
    FormatRow{"SingleEqualSign", "a = 1", "a == 1"},
    FormatRow{"NotEqual", "a != 1", "a != 1"},
    FormatRow{"NotEqualAngles", "a <> 1", "a != 1"},
    FormatRow{"LessOrEqualReversed", "a =< 1", "a <= 1"},
    FormatRow{"GreaterOrEqualReversed", "a => 1", "a >= 1"},
    FormatRow{"NoSpaces", "a>=1&&b<2", "a >= 1 AND b < 2"},
    FormatRow{"NestedCompound", "a == 1 AND (b == 2 OR c == 3)", "a == 1 AND (b == 2 OR c == 3)"},
    FormatRow{"AndBindsTighterThanOr", "a == 1 && b == 2 || c == 3", "(a == 1 AND b == 2) OR c == 3"},
    FormatRow{"AndChainIsOneCompound", "a == 1 AND b == 2 and c == 3", "a == 1 AND b == 2 AND c == 3"},
    FormatRow{"ParenthesisedChainStays", "(a == 1 AND b == 2) AND c == 3", "(a == 1 AND b == 2) AND c == 3"},
    FormatRow{"Not", "NOT a == 1", "NOT a == 1"},
    FormatRow{"Bang", "!a == 1", "NOT a == 1"},
    FormatRow{"NotOfCompound", "!(a == 1 OR b == 2)", "NOT (a == 1 OR b == 2)"},
    FormatRow{"DoubleNot", "not not a == 1", "NOT NOT a == 1"},
    FormatRow{"InAggregate", "x in {1,2}", "x IN {1, 2}"},
    FormatRow{"EmptyAggregate", "x IN {}", "x IN {}"},
    FormatRow{"CaseAndDiacritic", "name ==[cd] 'x'", "name ==[cd] \"x\""},
    FormatRow{"OptionsAnyOrder", "name BEGINSWITH[DC] \"a\"", "name BEGINSWITH[cd] \"a\""},
    FormatRow{"Normalized", "name contains[n] 'x'", "name CONTAINS[n] \"x\""},
    FormatRow{"KeywordsAnyCase", "name endsWith 'z' Or name Like 'a*'", "name ENDSWITH \"z\" OR name LIKE \"a*\""},
    FormatRow{"Matches", "name MATCHES '[a-z]+\\\\d'", "name MATCHES \"[a-z]+\\\\d\""},
    FormatRow{"Any", "ANY tags.name BEGINSWITH 'a'", "ANY tags.name BEGINSWITH \"a\""},
    FormatRow{"SomeIsAny", "SOME tags.name == 'a'", "ANY tags.name == \"a\""},
    FormatRow{"All", "ALL tags.count > 0", "ALL tags.count > 0"},
    FormatRow{"NoneIsNotAny", "NONE tags.name == 'a'", "NOT ANY tags.name == \"a\""},
    FormatRow{"StringEscapes", "name == \"a\\\"b\\\\c\\n\\t'\"", "name == \"a\\\"b\\\\c\\n\\t'\""},
    FormatRow{"SingleQuotesAndUnicodeEscape", "name == 'it\\'s \\u00e9'", "name == \"it's \xC3\xA9\""},
    FormatRow{"NonAsciiText", "name ==[cd] \"Zürich\"", "name ==[cd] \"Zürich\""},
    FormatRow{"TruePredicate", "truepredicate", "TRUEPREDICATE"},
    FormatRow{"FalseInCompound", "FALSEPREDICATE OR a == 1", "FALSEPREDICATE OR a == 1"},
    FormatRow{"YesIsOne", "done == YES", "done == 1"},
    FormatRow{"FalseIsZero", "done == false", "done == 0"},
    FormatRow{"NullIsNil", "a == NULL OR b != nil", "a == nil OR b != nil"},
    FormatRow{"Self", "SELF == 'x'", "SELF == \"x\""},
    FormatRow{"SelfKeyPath", "SELF.name == 'x'", "name == \"x\""},
    FormatRow{"SelfIn", "SELF IN $objects", "SELF IN $objects"},
    FormatRow{"Count", "tasks.@count > 2", "tasks.@count > 2"},
    FormatRow{"SumOperator", "tasks.@sum.duration >= 10.5", "tasks.@sum.duration >= 10.5"},
    FormatRow{"EscapedReservedKey", "#size == 3 AND box.size == 4", "#size == 3 AND box.size == 4"},
    FormatRow{"Variable", "$x == 1", "$x == 1"},
    FormatRow{"VariableKeyPath", "$item.name == 'a'", "$item.name == \"a\""},
    FormatRow{"Between", "age BETWEEN {18, 65}", "age BETWEEN {18, 65}"},
    FormatRow{"Arithmetic", "a + 2 * b == 7", "a + 2 * b == 7"},
    FormatRow{"ArithmeticParentheses", "(a + 2) * b == 7", "(a + 2) * b == 7"},
    FormatRow{"RightAssociatedSubtraction", "a - (b - c) == 1", "a - (b - c) == 1"},
    FormatRow{"LeftAssociatedSubtraction", "a - b - c == 1", "a - b - c == 1"},
    FormatRow{"Power", "2 ** 3 == 8", "2 ** 3 == 8"},
    FormatRow{"NegativeLiteral", "a == -3 OR a == -2.5", "a == -3 OR a == -2.5"},
    FormatRow{"NegatedKeyPath", "-a < 0", "0 - a < 0"},
    FormatRow{"Exponent", "a == 1.5e3", "a == 1500"},
    FormatRow{"Hexadecimal", "a == 0x1F", "a == 31"},
    FormatRow{"Decimal", "a < 0.1", "a < 0.1"},
    FormatRow{"FunctionByName", "sum({1,2}) == 3", "sum:({1, 2}) == 3"},
    FormatRow{"FunctionBySelector", "count:(tasks) == 2", "count:(tasks) == 2"},
    FormatRow{"Now", "now() > date", "now() > date"},
    FormatRow{"Lowercase", "lowercase(name) == 'x'", "lowercase:(name) == \"x\""},
    FormatRow{"CastDate", "date > CAST(100.5, 'NSDate')", "date > CAST(100.5, \"NSDate\")"},
    FormatRow{"CastKeyPath", "CAST(value, 'NSNumber') > 3", "CAST(value, \"NSNumber\") > 3"},
    FormatRow{"Subquery", "SUBQUERY(tasks, $t, $t.done == YES AND $t.name BEGINSWITH 'a').@count > 0",
              "SUBQUERY(tasks, $t, $t.done == 1 AND $t.name BEGINSWITH \"a\").@count > 0"},
    FormatRow{"Ternary", "TERNARY(a > 1, 'x', 'y') == 'x'", "TERNARY(a > 1, \"x\", \"y\") == \"x\""},
    FormatRow{"CustomFunction", "FUNCTION(SELF, 'greeting:', name) == 'hi'", "FUNCTION(SELF, \"greeting:\", name) == \"hi\""},
    FormatRow{"ConstantOnTheLeft", "'abc' IN name", "\"abc\" IN name"},
    FormatRow{"AggregateContains", "{1, 2} CONTAINS a", "{1, 2} CONTAINS a"},
    FormatRow{"ExtraParentheses", "((a == 1))", "a == 1"},
    FormatRow{"ParenthesisedExpression", "((a)) == (1)", "a == 1"}),
    [](const testing::TestParamInfo<FormatRow>& info) { return std::string(info.param.name); });

struct BadRow {
  const char* name;
  const char* input;
};

class NSPredicateGrammarErrors : public testing::TestWithParam<BadRow> {};

TEST_P(NSPredicateGrammarErrors, RaiseInvalidArgumentNamingThePosition) {
  const BadRow& row = GetParam();
  try {
    parse(QString::fromUtf8(row.input));
    FAIL() << "parsed: " << row.input;
  } catch (const HB::ExceptionBox& e) {
    EXPECT_EQ(e.name(), NSInvalidArgumentException);
    EXPECT_TRUE(e.reason().startsWith(u"Unable to parse the format string \""_qs)) << e.what();
    EXPECT_TRUE(e.reason().contains(u"at position"_qs)) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, NSPredicateGrammarErrors, testing::Values(
    BadRow{"Empty", ""},
    BadRow{"MissingRightSide", "a =="},
    BadRow{"MissingLeftSide", "== 1"},
    BadRow{"TripleEquals", "a === 1"},
    BadRow{"DanglingAnd", "a == 1 AND"},
    BadRow{"DanglingOr", "a == 1 OR"},
    BadRow{"UnclosedParenthesis", "(a == 1"},
    BadRow{"ExtraParenthesis", "a == 1)"},
    BadRow{"UnknownOption", "a ==[x] 1"},
    BadRow{"UnclosedOption", "a ==[c 1"},
    BadRow{"AnyWithoutComparison", "ANY a"},
    BadRow{"UnterminatedString", "name == 'abc"},
    BadRow{"TwoComparisons", "a == 1 b == 2"},
    BadRow{"DollarAlone", "a == $"},
    BadRow{"TrailingDot", "a.b. == 1"},
    BadRow{"UnclosedAggregate", "a IN {1, 2"},
    BadRow{"WrongArity", "sum(1, 2) == 3"},
    BadRow{"UnknownFunction", "bogus(a) == 1"},
    BadRow{"ReservedWordAsKey", "AND == 1"},
    BadRow{"SubqueryWithoutVariable", "SUBQUERY(tasks, t, t.done == 1).@count > 0"},
    BadRow{"ExpressionOnly", "a + 1"},
    BadRow{"NumberOnly", "5"},
    BadRow{"NotWithoutPredicate", "NOT"},
    BadRow{"PredicateAsOperand", "(a == 1) == 2"},
    BadRow{"ExpressionInCompound", "a == 1 AND b"},
    BadRow{"BadCharacter", "a == 1 ; b == 2"},
    BadRow{"BadNumber", "a == 12abc"},
    BadRow{"MissingFormatArgument", "a == %@"},
    BadRow{"KeyWithoutString", "%K == 1"},
    BadRow{"CastWithoutType", "CAST(1) == 1"},
    BadRow{"IndexingUnsupported", "tasks[0] == 1"}),
    [](const testing::TestParamInfo<BadRow>& info) { return std::string(info.param.name); });

TEST(NSPredicateFormat, ArgumentsFillValuesAndKeyPaths) {
  const Ref<NSDate> date = NSDate::dateWithTimeIntervalSinceReferenceDate(3600);
  const Ref<NSPredicate> p = NSPredicate::predicateWithFormat(
      u"%K == %@ AND n > %d AND n < %lu AND x <= %f AND d == %@ AND s == %@ AND a IN %@ AND q == '%@' AND z ENDSWITH %%"_qs,
      u"title"_qs, u"Plan \"B\""_qs, -5, uint64_t(7), 2.5, date, nullptr,
      NSArray::of({NSNumber::numberWithInt(1), Id(u"two"_qs)}));
  EXPECT_EQ(p->predicateFormat(),
            u"title == \"Plan \\\"B\\\"\" AND n > -5 AND n < 7 AND x <= 2.5 AND d == CAST(3600, \"NSDate\") AND "
            "s == nil AND a IN {1, \"two\"} AND q == \"%@\" AND z ENDSWITH \"%\""_qs);
  // A quoted %@ is text, not a specifier: only the others took arguments.
  auto* compound = dynamic_cast<NSCompoundPredicate*>(p.get());
  ASSERT_TRUE(compound);
  auto* quoted = dynamic_cast<NSComparisonPredicate*>(compound->subpredicates()[7].get());
  ASSERT_TRUE(quoted);
  EXPECT_TRUE(NS::isEqual(quoted->rightExpression()->constantValue(), Id(u"%@"_qs)));
  auto* first = dynamic_cast<NSComparisonPredicate*>(compound->subpredicates()[0].get());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->leftExpression()->expressionType(), NSKeyPathExpressionType);
  EXPECT_EQ(first->leftExpression()->keyPath(), u"title"_qs);
  auto* dated = dynamic_cast<NSComparisonPredicate*>(compound->subpredicates()[4].get());
  ASSERT_TRUE(dated);
  EXPECT_TRUE(NS::isEqual(dated->rightExpression()->constantValue(), date));
}

// Format strings the system itself uses (fetches, validation, style conditions) with their
// arguments: each writes text that parses back to an equal tree and the same text.
TEST(NSPredicateFormat, SystemFormatStringsRoundTrip) {
  const Id digests = NSArray::of({Id(u"d1"_qs), Id(u"d2"_qs)});
  const Id numbers = NSArray::of({NSNumber::numberWithInt(1), NSNumber::numberWithInt(2)});
  const Id seven = NSNumber::numberWithInt(7);
  struct Row {
    const char* format;
    std::vector<Id> arguments;
  };
  const Row rows[] = {
      {"self == %@", {Id(u"x"_qs)}},
      {"self IN %@", {numbers}},
      {"branch==%@ AND historyDigest IN %@", {Id(u"b1"_qs), digests}},
      {"historyDigest == %@ AND branch == %@ AND commitIndex < %u", {Id(u"d"_qs), Id(u"b"_qs), seven}},
      {"branch==%@ AND commitIndex>=%lu AND commitIndex<%lu AND NOT uniqueIDNumber IN %@",
       {Id(u"b"_qs), NSNumber::numberWithInt(1), seven, numbers}},
      {"historyDigest IN %@ AND (branch==%@ OR (branch==%@ AND commitIndex<%lu))",
       {digests, Id(u"a"_qs), Id(u"b"_qs), seven}},
      {"assignments_.@count == 0 AND childActivities_.@count == 0", {}},
      {"isMilestone != nil and childActivities_.@count > 0", {}},
      {"isMilestone == YES", {}},
      {"%K != NIL", {Id(u"defaultInProject"_qs)}},
      {"isUser == TRUE", {}},
      {"predicateClass == OVComparisonPredicate.class || predicateClass == OVCompoundPredicate.class", {}},
      {"valueString == nil AND key == 'level'", {}},
      {"dimension.kind == HBPlotScaleDimensionX || dimension.kind == HBPlotScaleDimensionY", {}},
      {"axis != self", {}},
      {"count != 1 || _kind == HBPlotAxisTicksMinor", {}},
      {"unit != HBDurationNoUnit && unit != HBDurationSeconds", {}},
      {"hasBeenRead == FALSE OR readingDate > %@", {NSDate::dateWithTimeIntervalSinceReferenceDate(7.25)}},
      {"event.commit.branch == %@ OR (event.commit.commitIndex < %@ AND event.commit.branch = %@)",
       {Id(u"b"_qs), seven, Id(u"c"_qs)}},
      {"operationHolder.event.executionState == 1 OR operationHolder.event.executionState == 3", {}},
      {"keyNumber IN %@ AND type = %@ AND valueType != %@", {numbers, seven, NSNumber::numberWithInt(2)}},
      {"isUndoable == YES AND (executionState == 0 || executionState == 2)", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.format);
    const Ref<NSPredicate> first = NSPredicate::predicateWithFormatArgumentArray(
        QString::fromUtf8(row.format), NSArray::arrayWithVector(row.arguments));
    const QString written = first->predicateFormat();
    const Ref<NSPredicate> second = parse(written);
    EXPECT_EQ(second->predicateFormat(), written);
    // An array argument is one constant; its text {…} reads back as an aggregate of
    // constants, which evaluates alike but is another tree. Every other row is equal.
    const bool arrayArgument = std::any_of(row.arguments.begin(), row.arguments.end(),
                                           [](const Id& a) { return bool(a.as<NSArray>()); });
    if (!arrayArgument) EXPECT_TRUE(NS::isEqual(first, second)) << written.toStdString();
  }
}

TEST(NSPredicateFormat, ArgumentArrayAndReservedKeyFromK) {
  const Ref<NSPredicate> p = NSPredicate::predicateWithFormatArgumentArray(
      u"%K == %@ OR %K BETWEEN %@"_qs,
      NSArray::of({Id(u"size"_qs), NSNumber::numberWithInt(3), Id(u"in.rank"_qs),
                   NSArray::of({NSNumber::numberWithInt(1), NSNumber::numberWithInt(9)})}));
  // %K may name a reserved word; the writer escapes it so the text parses back.
  EXPECT_EQ(p->predicateFormat(), u"#size == 3 OR #in.rank BETWEEN {1, 9}"_qs);
  EXPECT_EQ(HB::Testing::raisedName([] {
              NSPredicate::predicateWithFormatArgumentArray(u"a == %@ AND b == %@"_qs, NSArray::of({Id(u"x"_qs)}));
            }),
            NSInvalidArgumentException);
}

TEST(NSPredicateFormat, TreeAccessorsForWalkers) {
  const Ref<NSPredicate> p = parse(u"ANY tags.name BEGINSWITH[cd] $prefix AND NOT (age < 3 OR age > 9)"_qs);
  auto* root = dynamic_cast<NSCompoundPredicate*>(p.get());
  ASSERT_TRUE(root);
  EXPECT_EQ(root->compoundPredicateType(), NSAndPredicateType);
  ASSERT_EQ(root->subpredicates().size(), 2u);
  auto* comparison = dynamic_cast<NSComparisonPredicate*>(root->subpredicates()[0].get());
  ASSERT_TRUE(comparison);
  EXPECT_EQ(comparison->predicateOperatorType(), NSBeginsWithPredicateOperatorType);
  EXPECT_EQ(uint64_t(comparison->predicateOperatorType()), 8u);
  EXPECT_EQ(comparison->comparisonPredicateModifier(), NSAnyPredicateModifier);
  EXPECT_EQ(uint64_t(comparison->options()), 3u);
  EXPECT_EQ(comparison->leftExpression()->keyPath(), u"tags.name"_qs);
  EXPECT_EQ(comparison->rightExpression()->expressionType(), NSVariableExpressionType);
  EXPECT_EQ(comparison->rightExpression()->variable(), u"prefix"_qs);
  auto* negation = dynamic_cast<NSCompoundPredicate*>(root->subpredicates()[1].get());
  ASSERT_TRUE(negation);
  EXPECT_EQ(negation->compoundPredicateType(), NSNotPredicateType);
  auto* either = dynamic_cast<NSCompoundPredicate*>(negation->subpredicates()[0].get());
  ASSERT_TRUE(either);
  EXPECT_EQ(either->compoundPredicateType(), NSOrPredicateType);
  EXPECT_EQ(either->subpredicates().size(), 2u);
}

TEST(NSPredicateFormat, BuiltTreesWriteParenthesesWhereParsingNeedsThem) {
  const auto compare = [](const char* key, int value) {
    return NSComparisonPredicate::predicateWithLeftExpressionRightExpressionModifierTypeOptions(
        NSExpression::expressionForKeyPath(QString::fromUtf8(key)),
        NSExpression::expressionForConstantValue(NSNumber::numberWithInt(value)), NSDirectPredicateModifier,
        NSEqualToPredicateOperatorType, NSComparisonPredicateOptions(0));
  };
  const Ref<NSPredicate> nested = NSCompoundPredicate::orPredicateWithSubpredicates(
      {NSCompoundPredicate::orPredicateWithSubpredicates({compare("a", 1), compare("b", 2)}), compare("c", 3)});
  EXPECT_EQ(nested->predicateFormat(), u"(a == 1 OR b == 2) OR c == 3"_qs);
  EXPECT_TRUE(NS::isEqual(parse(nested->predicateFormat()), nested));
  const Ref<NSPredicate> arithmetic = NSComparisonPredicate::predicateWithLeftExpressionRightExpressionModifierTypeOptions(
      NSExpression::expressionForFunctionArguments(
          u"multiply:by:"_qs,
          {NSExpression::expressionForFunctionArguments(u"add:to:"_qs, {NSExpression::expressionForKeyPath(u"a"_qs),
                                                                         NSExpression::expressionForKeyPath(u"b"_qs)}),
           NSExpression::expressionForConstantValue(NSNumber::numberWithInt(2))}),
      NSExpression::expressionForConstantValue(NSNumber::numberWithInt(6)), NSDirectPredicateModifier,
      NSEqualToPredicateOperatorType, NSComparisonPredicateOptions(0));
  EXPECT_EQ(arithmetic->predicateFormat(), u"(a + b) * 2 == 6"_qs);
  EXPECT_TRUE(NS::isEqual(parse(arithmetic->predicateFormat()), arithmetic));
}

TEST(NSPredicateFormat, DeepNestingIsRefusedNotOverflowed) {
  const auto nested = [](int depth, const QString& open, const QString& close) {
    return open.repeated(depth) + u"a == 1"_qs + close.repeated(depth);
  };
  // Within the bound, nesting parses; AND and OR chains are flat, so any length does.
  EXPECT_TRUE(parse(nested(150, u"("_qs, u")"_qs)));
  EXPECT_TRUE(parse(u"a == "_qs + u"1 + "_qs.repeated(150) + u"1"_qs));
  const Ref<NSPredicate> flat = parse(u"SELF == 1"_qs + u" OR SELF == 1"_qs.repeated(50000));
  EXPECT_TRUE(flat->evaluateWithObject(NSNumber::numberWithInt(1)));
  for (const QString& text : {nested(100000, u"("_qs, u")"_qs), nested(100000, u"NOT "_qs, QString()),
                              u"a == "_qs + u"{"_qs.repeated(100000) + u"}"_qs.repeated(100000),
                              u"a == "_qs + u"-"_qs.repeated(100000) + u"1"_qs,
                              // operator chains nest the tree one level per operator
                              u"a == "_qs + u"1 + "_qs.repeated(100000) + u"1"_qs,
                              u"a == "_qs + u"2 * "_qs.repeated(100000) + u"1"_qs,
                              u"a == "_qs + u"abs("_qs.repeated(100000) + u"1"_qs + u")"_qs.repeated(100000)}) {
    SCOPED_TRACE(text.left(12).toStdString());
    try {
      parse(text);
      FAIL() << "deep nesting parsed";
    } catch (const HB::ExceptionBox& e) {
      EXPECT_EQ(e.name(), NSInvalidArgumentException);
      EXPECT_TRUE(e.reason().contains(u"nested too deeply"_qs)) << e.what();
    }
  }
}

TEST(NSPredicateFormat, EqualTreesAreEqualAndCopyIsTheReceiver) {
  const Ref<NSPredicate> a = parse(u"name ==[c] 'x' AND ANY tags IN {1, 2}"_qs);
  const Ref<NSPredicate> b = parse(u"name ==[c] \"x\" && any tags in {1,2}"_qs);
  EXPECT_TRUE(NS::isEqual(a, b));
  EXPECT_EQ(a->hash(), b->hash());
  EXPECT_FALSE(NS::isEqual(a, parse(u"name ==[cd] 'x' AND ANY tags IN {1, 2}"_qs)));
  EXPECT_FALSE(NS::isEqual(a, parse(u"name ==[c] 'x' AND ALL tags IN {1, 2}"_qs)));
  EXPECT_EQ(a->copy(), Id(a));
  EXPECT_EQ(a->description(), a->predicateFormat());
}

}  // namespace
