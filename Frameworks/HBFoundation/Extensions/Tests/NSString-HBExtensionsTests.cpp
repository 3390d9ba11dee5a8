// NSString(HBExtensions) and NSMutableString(HBExtensions): case, quoting, white space, lines, affixes, comparison, searching,
// paths, completion, builders and the XML form, over empty, null and non-ASCII text.
#include "HBFoundation/Extensions/NSString-HBExtensions.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCharacterSet.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSRegularExpression.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSTextCheckingResult.h"
#include "HBFoundation/Platform/Foundation/NSValue.h"
#include "HBFoundation/Platform/Foundation/NSXMLDocument.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace {

TEST(NSStringHBExtensions, FirstLetterCaseChangesOnlyTheFirstCharacter) {
  struct Row {
    const char* name;
    QString text, upper, lower;  // upper: of text; lower: of upper
  };
  const Row rows[] = {
      {"Plain", u"name"_qs, u"Name"_qs, u"name"_qs},
      {"RestUnchanged", u"tOTAL sum"_qs, u"TOTAL sum"_qs, u"tOTAL sum"_qs},
      {"Accented", u"économie"_qs, u"Économie"_qs, u"économie"_qs},
      {"NotALetter", u"1st"_qs, u"1st"_qs, u"1st"_qs},
      {"SingleLetter", u"a"_qs, u"A"_qs, u"a"_qs},
      {"SurrogatePair", u"𐐨x"_qs, u"𐐀x"_qs, u"𐐨x"_qs},  // Deseret small/capital long I
      {"Empty", u""_qs, u""_qs, u""_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HB::stringWithUppercaseFirstLetter(row.text), row.upper);
    EXPECT_EQ(HB::stringWithLowercaseFirstLetter(row.upper), row.lower);
  }
  EXPECT_FALSE(HB::stringWithUppercaseFirstLetter(u""_qs).isNull());
  EXPECT_TRUE(HB::stringWithUppercaseFirstLetter(QString()).isNull());
}

}  // namespace

namespace {

using Transform = QString (*)(const QString&);

// One row: an operation, its input and the expected output. `same` says the input itself
// (not a copy) must come back, which callers rely on to skip work; `null` expects nil.
struct TransformRow {
  const char* name;
  Transform transform;
  QString input, expected;
  bool null = false;
};

void checkTransforms(std::initializer_list<TransformRow> rows) {
  for (const TransformRow& row : rows) {
    SCOPED_TRACE(row.name);
    const QString result = row.transform(row.input);
    EXPECT_EQ(result, row.expected);
    EXPECT_EQ(result.isNull(), row.null);
  }
}

TEST(NSStringHBExtensions, QuotingAndEscaping) {
  checkTransforms({
      {"NilIfEmptyOnEmpty", HB::nilIfEmpty, u""_qs, QString(), true},
      {"NilIfEmptyOnText", HB::nilIfEmpty, u"x"_qs, u"x"_qs},
      {"JavascriptBoth", HB::quoteJavascriptQuotes, u"say \"it's\""_qs, u"say \\\"it\\'s\\\""_qs},
      {"JavascriptNone", HB::quoteJavascriptQuotes, u"plain ü"_qs, u"plain ü"_qs},
      {"JavascriptNil", HB::quoteJavascriptQuotes, QString(), QString(), true},
      {"CsvPlain", HB::quoteQuotes, u"a,b"_qs, u"a,b"_qs},
      {"CsvQuote", HB::quoteQuotes, u"5\" disk"_qs, u"\"5\"\" disk\""_qs},
      {"CsvLineFeed", HB::quoteQuotes, u"a\nb"_qs, u"\"a\nb\""_qs},
      {"CsvCarriageReturn", HB::quoteQuotes, u"a\rb"_qs, u"\"a\rb\""_qs},
      {"CsvNil", HB::quoteQuotes, QString(), QString(), true},
      {"SingleQuotes", HB::wrappedInSingleQuotes, u"Ärger"_qs, u"'Ärger'"_qs},
      {"SingleQuotesEmpty", HB::wrappedInSingleQuotes, u""_qs, u"''"_qs},
      {"SingleQuotesNil", HB::wrappedInSingleQuotes, QString(), QString(), true},
      {"HtmlAngles", HB::stringByHTMLEscaping, u"<b>&\"x\"</b>"_qs, u"&lt;b&gt;&\"x\"&lt;/b&gt;"_qs},
      {"HtmlNil", HB::stringByHTMLEscaping, QString(), QString(), true},
  });
}

TEST(NSStringHBExtensions, QuotingEachLineClosesQuotesAroundLineBreaks) {
  struct Row {
    const char* name;
    QString input, expected;
  };
  const Row rows[] = {
      {"EscapeInsideQuotes", u"\"a\\nb\""_qs, u"\"a\"\\n\"b\""_qs},
      {"EscapeOutsideQuotes", u"a\\nb"_qs, u"a\\nb"_qs},
      {"LineFeedInsideQuotes", u"\"a\nb\""_qs, u"\"a\"\n\"b\""_qs},
      {"LineFeedOutsideQuotes", u"\"a\"\nb"_qs, u"\"a\"\nb"_qs},
      {"BackslashThenOther", u"\"a\\tn\""_qs, u"\"a\\tn\""_qs},
      {"NonAscii", u"\"é\nñ\""_qs, u"\"é\"\n\"ñ\""_qs},
      {"Empty", u""_qs, u""_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HB::stringByQuotingEachLineIfNecessary(row.input), row.expected);
  }
  EXPECT_TRUE(HB::stringByQuotingEachLineIfNecessary(QString()).isNull());
}

TEST(NSStringHBExtensions, StyleSheetNames) {
  struct Row {
    const char* name;
    QString input, prefix;
    bool location;
    QString expected;
  };
  const Row rows[] = {
      {"RuleEscapesDot", u"My rule.x"_qs, u"c-"_qs, false, u"c-My_rule\\.x"_qs},
      {"AttributeKeepsDot", u"My rule.x"_qs, u"c-"_qs, true, u"c-My_rule.x"_qs},
      {"UnderscoresDoubledBeforeSpaces", u"a_b c"_qs, QString(), false, u"a__b_c"_qs},
      {"PrefixNotEscaped", u"x"_qs, u"c-"_qs, false, u"c-x"_qs},
      {"UnicodeLettersAreWordCharacters", u"Größe #1"_qs, QString(), false, u"Größe_\\#1"_qs},
      {"Empty", u""_qs, u"c-"_qs, false, u"c-"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HB::stringByEscapingForCSSNameLocationPrefix(row.input, row.location, row.prefix), row.expected);
  }
  EXPECT_TRUE(HB::stringByEscapingForCSSNameLocationPrefix(QString(), false, u"c-"_qs).isNull());
}

TEST(NSStringHBExtensions, WhiteSpace) {
  checkTransforms({
      {"SurroundingAllWhite", HB::stringByRemovingSurroundingWhitespace, u"  \t "_qs, u""_qs},
      {"SurroundingKeepsLineBreaks", HB::stringByRemovingSurroundingWhitespace, u"\n a \n"_qs, u"\n a \n"_qs},
      {"SurroundingNoBreakSpace", HB::stringByRemovingSurroundingWhitespace, u"\u00a0über\u3000"_qs, u"über"_qs},
      {"SurroundingNil", HB::stringByRemovingSurroundingWhitespace, QString(), QString(), true},
      {"TrimAll", HB::stringByTrimmingSpaces, u"\r\n\t a b\u2028\u0085"_qs, u"a b"_qs},
      {"TrimEmpty", HB::stringByTrimmingSpaces, u""_qs, u""_qs},
      {"TrimNil", HB::stringByTrimmingSpaces, QString(), QString(), true},
      {"ReduceRuns", HB::stringByReducingWhitespaces, u"  a \t b\u00a0 "_qs, u" a b "_qs},
      {"ReduceKeepsLineBreaks", HB::stringByReducingWhitespaces, u"a\n\nb"_qs, u"a\n\nb"_qs},
      {"ReduceNil", HB::stringByReducingWhitespaces, QString(), QString(), true},
      {"LineBreaks", HB::stringByRemovingLineBreaks, u"a\r\nb\tc"_qs, u"a  b\tc"_qs},
      {"TabsAndLineBreaks", HB::stringByRemovingTabsAndLineBreaks, u"a\r\nb\tc"_qs, u"a  b c"_qs},
      {"LineBreaksNil", HB::stringByRemovingLineBreaks, QString(), QString(), true},
  });
}

TEST(NSStringHBExtensions, WhiteSpacePredicates) {
  struct Row {
    const char* name;
    QString input;
    bool trimmable, onlyWhite;
  };
  const Row rows[] = {
      {"Empty", u""_qs, true, true},
      {"Nil", QString(), false, false},
      {"InnerSpace", u"a b"_qs, false, false},
      {"TrailingLineFeed", u"a\n"_qs, true, false},
      {"LeadingIdeographicSpace", u"\u3000日本"_qs, true, false},
      {"OnlyWhite", u" \t\r\n\u2029"_qs, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HB::hasTrimmableWhiteSpaceAndNewline(row.input), row.trimmable);
    EXPECT_EQ(HB::isWhitespaceAndNewline(row.input), row.onlyWhite);
  }
}

TEST(NSStringHBExtensions, Lines) {
  checkTransforms({
      {"FirstOfTwo", HB::stringByRemovingFirstLine, u"one\ntwo"_qs, u"two"_qs},
      {"FirstOnlyLine", HB::stringByRemovingFirstLine, u"one"_qs, u"one"_qs},
      {"FirstEndsWithLineFeed", HB::stringByRemovingFirstLine, u"one\n"_qs, u"one\n"_qs},
      {"FirstNil", HB::stringByRemovingFirstLine, QString(), QString(), true},
      {"LastOfTwo", HB::stringByRemovingLastLine, u"one\ntwo"_qs, u"one\n"_qs},
      {"LastTrailingLineFeedIgnored", HB::stringByRemovingLastLine, u"one\ntwo\n"_qs, u"one\n"_qs},
      {"LastOnlyLine", HB::stringByRemovingLastLine, u"één\n"_qs, u"één\n"_qs},
      {"LastEmpty", HB::stringByRemovingLastLine, u""_qs, u""_qs},
  });
  EXPECT_EQ(HB::stringByRemovingNumberOfLinesFromBeginning(u"a\nb\nc\nd"_qs, 2), u"c\nd"_qs);
  EXPECT_EQ(HB::stringByRemovingNumberOfLinesFromBeginning(u"a\nb"_qs, 5), u"b"_qs);
  EXPECT_EQ(HB::stringByRemovingNumberOfLinesFromBeginning(u"a\nb"_qs, 0), u"a\nb"_qs);
}

TEST(NSStringHBExtensions, ControlCharacters) {
  checkTransforms({
      {"KeepsTabLineFeedReturnNel", HB::stringByRemovingControlCharacters, u"a\tb\nc\rd\u0085"_qs,
       u"a\tb\nc\rd\u0085"_qs},
      {"RemovesVerticalTabFormFeedNul", HB::stringByRemovingControlCharacters, u"a\u000bb\u000cc\u0000d\u001b"_qs,
       u"abcd"_qs},
      {"RemovesFormatCharacters", HB::stringByRemovingControlCharacters, u"\ufeffzero\u200bwidth"_qs,
       u"zerowidth"_qs},
      {"RemovesFormatOutsideBmp", HB::stringByRemovingControlCharacters, u"x\U000E0001y😀"_qs, u"xy😀"_qs},
      {"KeepsSpaceSeparators", HB::stringByRemovingControlCharacters, u"a\u00a0b"_qs, u"a\u00a0b"_qs},
      {"Nil", HB::stringByRemovingControlCharacters, QString(), QString(), true},
  });
}

TEST(NSStringHBExtensions, AffixesAndKeyPaths) {
  checkTransforms({
      {"KeyPathFirst", HB::firstKeyPathSegment, u"owner.name.first"_qs, u"owner"_qs},
      {"KeyPathSingle", HB::firstKeyPathSegment, u"name"_qs, u"name"_qs},
      {"KeyPathLeadingDot", HB::firstKeyPathSegment, u".name"_qs, u""_qs},
      {"KeyPathNil", HB::firstKeyPathSegment, QString(), QString(), true},
      {"Ellipsis", HB::stringByDeletingTrailingEllipsis, u"Weiter…"_qs, u"Weiter"_qs},
      {"EllipsisOnlyOne", HB::stringByDeletingTrailingEllipsis, u"a……"_qs, u"a…"_qs},
      {"ThreeDotsStay", HB::stringByDeletingTrailingEllipsis, u"a..."_qs, u"a..."_qs},
      {"Slashes", HB::stringByReplacingSlashesWithColons, u"a/b//ç"_qs, u"a:b::ç"_qs},
      {"SlashesNil", HB::stringByReplacingSlashesWithColons, QString(), QString(), true},
  });

  struct Row {
    const char* name;
    QString string, affix, ifExists, suffixCut, prefixCut;
  };
  const Row rows[] = {
      {"Present", u"report.txt"_qs, u".txt"_qs, u"report"_qs, u"report"_qs, u"rt.txt"_qs},
      {"Absent", u"report.pdf"_qs, u".txt"_qs, u"report.pdf"_qs, u"report"_qs, u"rt.pdf"_qs},
      {"EmptyAffix", u"ab"_qs, u""_qs, u"ab"_qs, u"ab"_qs, u"ab"_qs},
      {"NonAscii", u"Größe"_qs, u"ße"_qs, u"Grö"_qs, u"Grö"_qs, u"öße"_qs},
      {"Whole", u"abc"_qs, u"abc"_qs, u""_qs, u""_qs, u""_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HB::stringByDeletingSuffixIfItExists(row.string, row.affix), row.ifExists);
    EXPECT_EQ(HB::stringByDeletingSuffix(row.string, row.affix), row.suffixCut);
    EXPECT_EQ(HB::stringByDeletingPrefix(row.string, row.affix), row.prefixCut);
  }
  EXPECT_TRUE(HB::stringByDeletingSuffix(QString(), QString()).isNull());
  EXPECT_TRUE(HB::stringByDeletingPrefix(QString(), QString()).isNull());
  EXPECT_TRUE(HB::stringByDeletingSuffixIfItExists(QString(), u"x"_qs).isNull());
  EXPECT_EQ(HB::Testing::raisedName([] { HB::stringByDeletingSuffix(u"ab"_qs, u"abc"_qs); }), NSRangeException);
  EXPECT_EQ(HB::Testing::raisedName([] { HB::stringByDeletingPrefix(u"ab"_qs, u"abc"_qs); }), NSRangeException);
}

TEST(NSStringHBExtensions, DeletingSuffixesRepeatsUntilNothingChanges) {
  struct Row {
    const char* name;
    QString input;
    QStringList suffixes;
    QString expected;
  };
  const Row rows[] = {
      {"Passes", u"boxsss"_qs, {u"s"_qs, u"x"_qs}, u"bo"_qs},
      {"NoneMatch", u"plan"_qs, {u"s"_qs}, u"plan"_qs},
      {"EmptyList", u"plans"_qs, {}, u"plans"_qs},
      {"EmptySuffixIgnored", u"plans"_qs, {u""_qs, u"s"_qs}, u"plan"_qs},
      {"WholeString", u"ss"_qs, {u"s"_qs}, u""_qs},
      {"NonAscii", u"Käseäöäö"_qs, {u"äö"_qs}, u"Käse"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HB::stringByDeletingSuffixes(row.input, row.suffixes), row.expected);
  }
}

TEST(NSStringHBExtensions, UniqueTitles) {
  struct Row {
    const char* name;
    QString title;
    QStringList titles;
    QString expected;
  };
  const Row rows[] = {
      {"Free", u"Plan"_qs, {u"Other"_qs}, u"Plan"_qs},
      {"Taken", u"Plan"_qs, {u"Plan"_qs}, u"Plan 02"_qs},
      {"NumberedTaken", u"Plan 02"_qs, {u"Plan 02"_qs}, u"Plan 03"_qs},
      {"SkipsTakenNumbers", u"Task 09"_qs, {u"Task 09"_qs, u"Task 10"_qs}, u"Task 11"_qs},
      {"NonAscii", u"Übersicht"_qs, {u"Übersicht"_qs, u"Übersicht 02"_qs}, u"Übersicht 03"_qs},
      {"PastNinetyNine", u"A 99"_qs, {u"A 99"_qs}, u"A 100"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HB::stringByUniquingInTitles(row.title, row.titles), row.expected);
  }
}

TEST(NSStringHBExtensions, Comparison) {
  struct Row {
    const char* name;
    QString a, b;
    bool contains;
    QString prefix, suffix;
    bool equalOrNil;
  };
  const Row rows[] = {
      {"Shared", u"abcxyz"_qs, u"abQxyz"_qs, false, u"ab"_qs, u"xyz"_qs, false},
      {"Contained", u"Straße"_qs, u"aße"_qs, true, u""_qs, u"aße"_qs, false},
      {"Equal", u"same"_qs, u"same"_qs, true, u"same"_qs, u"same"_qs, true},
      {"EmptyOther", u"abc"_qs, u""_qs, false, u""_qs, u""_qs, false},
      {"NilOther", u"abc"_qs, QString(), false, u""_qs, u""_qs, false},
      {"EmptyAndNil", u""_qs, QString(), false, u""_qs, u""_qs, true},
      // Two different characters outside the BMP share their high surrogate.
      {"SurrogatesNotSplit", u"😀x"_qs, u"😁x"_qs, false, u""_qs, u"x"_qs, false},
      {"CaseMatters", u"Abc"_qs, u"abc"_qs, false, u""_qs, u"bc"_qs, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HB::containsSubstring(row.a, row.b), row.contains);
    EXPECT_EQ(HB::commonPrefixWithString(row.a, row.b), row.prefix);
    EXPECT_EQ(HB::commonSuffixWithString(row.a, row.b), row.suffix);
    EXPECT_EQ(HB::isStringOrNilEqualToStringOrNil(row.a, row.b), row.equalOrNil);
    EXPECT_EQ(HB::isStringOrNilEqualToStringOrNil(row.b, row.a), row.equalOrNil);
  }
  EXPECT_TRUE(HB::isStringOrNilEqualToStringOrNil(QString(), QString()));
  EXPECT_TRUE(HB::commonPrefixWithString(QString(), u"a"_qs).isNull());
}

TEST(NSStringHBExtensions, ReverseKeepsSurrogatePairs) {
  checkTransforms({
      {"Ascii", HB::reverseString, u"abc"_qs, u"cba"_qs},
      {"Accented", HB::reverseString, u"ñé"_qs, u"éñ"_qs},
      {"OutsideBmp", HB::reverseString, u"a😀b"_qs, u"b😀a"_qs},
      {"Empty", HB::reverseString, u""_qs, u""_qs},
      {"Nil", HB::reverseString, QString(), QString(), true},
  });
}

TEST(NSStringHBExtensions, WrappingAndJoining) {
  EXPECT_EQ(HB::stringWrappedWithString(u"mid"_qs, u"**"_qs), u"**mid**"_qs);
  EXPECT_EQ(HB::stringWrappedWithString(u"mid"_qs, QString()), u"mid"_qs);
  EXPECT_EQ(HB::stringWrappedWithString(u""_qs, u"«"_qs), u"««"_qs);
  EXPECT_TRUE(HB::stringWrappedWithString(QString(), u"*"_qs).isNull());

  struct Row {
    const char* name;
    QString first, second, separator, expected;
    bool null = false;
  };
  const Row rows[] = {
      {"Both", u"Müller"_qs, u"Anna"_qs, u", "_qs, u"Müller, Anna"_qs},
      {"BothNoSeparator", u"a"_qs, u"b"_qs, QString(), u"ab"_qs},
      {"EmptyCountsAsGiven", u""_qs, u"b"_qs, u"-"_qs, u"-b"_qs},
      {"OnlyFirst", u"a"_qs, QString(), u"-"_qs, u"a"_qs},
      {"OnlySecond", QString(), u"b"_qs, u"-"_qs, u"b"_qs},
      {"Neither", QString(), QString(), u"-"_qs, QString(), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString joined = HB::stringByJoiningStringWithStringSeparator(row.first, row.second, row.separator);
    EXPECT_EQ(joined, row.expected);
    EXPECT_EQ(joined.isNull(), row.null);
  }
}

TEST(NSStringHBExtensions, Integers) {
  struct Row {
    const char* name;
    int64_t value;
    int base;
    QString expected;
  };
  const Row rows[] = {
      {"SmallFromTable", 7, 10, u"7"_qs},
      {"PastTable", 20, 10, u"20"_qs},
      {"Negative", -1, 10, u"-1"_qs},
      {"Hex", 255, 16, u"ff"_qs},
      {"Binary", 5, 2, u"101"_qs},
      {"SmallHex", 15, 16, u"f"_qs},
      {"Zero", 0, 2, u"0"_qs},
      {"Min", INT64_MIN, 16, u"-8000000000000000"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HB::stringWithIntegerBase(row.value, row.base), row.expected);
    EXPECT_EQ(HB::directStringWithIntegerBase(row.value, row.base), row.expected);
  }
  EXPECT_EQ(HB::stringWithPathBacksteps(0), u""_qs);
  EXPECT_EQ(HB::stringWithPathBacksteps(1), u".."_qs);
  EXPECT_EQ(HB::stringWithPathBacksteps(3), u"../../.."_qs);
}

TEST(NSStringHBExtensions, FlagsDigestsAndHosts) {
  EXPECT_EQ(HB::emojiFlagForCountryCode(u"DE"_qs), u"\U0001F1E9\U0001F1EA"_qs);
  EXPECT_TRUE(HB::emojiFlagForCountryCode(u"D"_qs).isNull());
  EXPECT_TRUE(HB::emojiFlagForCountryCode(QString()).isNull());

  EXPECT_EQ(HB::md5String(u""_qs), u"d41d8cd98f00b204e9800998ecf8427e"_qs);
  EXPECT_EQ(HB::md5String(u"abc"_qs), u"900150983cd24fb0d6963f7d28e17f72"_qs);
  EXPECT_EQ(HB::md5String(u"abc\u0000def"_qs), HB::md5String(u"abc"_qs));
  EXPECT_EQ(HB::md5String(u"é"_qs), QString::fromLatin1(QCryptographicHash::hash("\xc3\xa9", QCryptographicHash::Md5).toHex()));
  EXPECT_TRUE(HB::md5String(QString()).isNull());

  struct Row {
    const char* name;
    QString host, bracketed, unbracketed;
  };
  const Row rows[] = {
      {"IPv6", u"::1"_qs, u"[::1]"_qs, u"::1"_qs},
      {"AlreadyBracketed", u"[::1]"_qs, u"[::1]"_qs, u"::1"_qs},
      {"HalfBracketed", u"[::1"_qs, u"[::1"_qs, u"[::1"_qs},
      {"Name", u"bücher.example"_qs, u"bücher.example"_qs, u"bücher.example"_qs},
      {"EmptyBrackets", u"[]"_qs, u"[]"_qs, u""_qs},
      {"Empty", u""_qs, u""_qs, u""_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HB::URLHostByAddingRequiredBrackets(row.host), row.bracketed);
    EXPECT_EQ(HB::URLHostByRemovingBrackets(row.host), row.unbracketed);
  }
}

}  // namespace

namespace {

TEST(NSStringHBExtensions, Words) {
  struct Row {
    const char* name;
    QString input, capitalized, camel;
  };
  const Row rows[] = {
      {"Spaces", u"start date"_qs, u"Start Date"_qs, u"startDate"_qs},
      {"InnerCaseKept", u"the HTTP header"_qs, u"The HTTP Header"_qs, u"theHTTPHeader"_qs},
      {"PunctuationDropped", u"end-of-day, total"_qs, u"End-Of-Day, Total"_qs, u"endOfDayTotal"_qs},
      {"NonAscii", u"über öffnung"_qs, u"Über Öffnung"_qs, u"überÖffnung"_qs},
      {"LeadingCapitalLowered", u"Plan Name"_qs, u"Plan Name"_qs, u"planName"_qs},
      {"OnlySeparators", u" - "_qs, u" - "_qs, u""_qs},
      {"Empty", u""_qs, u""_qs, u""_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HB::stringByCaptializingFirstLetterOfWords(row.input), row.capitalized);
    EXPECT_EQ(HB::stringByTransformingWordsToCamelCase(row.input), row.camel);
  }
  EXPECT_TRUE(HB::stringByCaptializingFirstLetterOfWords(QString()).isNull());
  EXPECT_TRUE(HB::stringByTransformingWordsToCamelCase(QString()).isNull());
}

}  // namespace

namespace {

TEST(NSStringHBExtensions, DelimitedRanges) {
  constexpr NSRange notFound{static_cast<uint64_t>(NSNotFound), 0};
  const QString text = u"a [über] b [x"_qs;  // 13 UTF-16 units
  struct Row {
    const char* name;
    QString prefix, postfix;
    NSRange range;
    bool optional;
    NSRange expected;
  };
  const Row rows[] = {
      {"Between", u"["_qs, u"]"_qs, {0, 13}, false, {3, 4}},
      {"PrefixOutsideRange", u"["_qs, u"]"_qs, {3, 5}, true, notFound},
      {"RequiredPostfixMissing", u"["_qs, u"]"_qs, {8, 5}, false, notFound},
      {"OptionalPostfixMissing", u"["_qs, u"]"_qs, {8, 5}, true, {12, 1}},
      {"PostfixSearchedPastRange", u"["_qs, u" b"_qs, {0, 3}, false, {3, 5}},
      {"NoPrefix", u"<"_qs, u">"_qs, {0, 13}, true, notFound},
      {"EmptyPrefix", u""_qs, u"]"_qs, {0, 13}, true, notFound},
      {"EmptyPostfixRequired", u"["_qs, u""_qs, {0, 13}, false, notFound},
      {"EmptyPostfixOptional", u"b ["_qs, u""_qs, {0, 13}, true, {12, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const NSRange found =
        HB::rangeOfStringWithPrefixPostfixRangePostfixOptional(text, row.prefix, row.postfix, row.range, row.optional);
    EXPECT_EQ(found.location, row.expected.location);
    EXPECT_EQ(found.length, row.expected.length);
  }
  const NSRange inEmpty = HB::rangeOfStringWithPrefixPostfixRangePostfixOptional(u""_qs, u"["_qs, u"]"_qs, {0, 0}, true);
  EXPECT_EQ(inEmpty.location, static_cast<uint64_t>(NSNotFound));
  const NSRange inNil = HB::rangeOfStringWithPrefixPostfixRangePostfixOptional(QString(), u"["_qs, u"]"_qs, {0, 0}, true);
  EXPECT_EQ(inNil.location, static_cast<uint64_t>(NSNotFound));
  EXPECT_EQ(HB::Testing::raisedName([&] {
              HB::rangeOfStringWithPrefixPostfixRangePostfixOptional(text, u"["_qs, u"]"_qs, {10, 5}, true);
            }),
            NSRangeException);
}

constexpr NSRange kMissing{uint64_t(NSNotFound), 0};

std::vector<NSRange> rangesOf(const Ref<NSArray>& values) {
  std::vector<NSRange> ranges;
  if (!values) return ranges;
  for (const Id& value : *values) ranges.push_back(value.as<NSValue>()->rangeValue());
  return ranges;
}

TEST(NSStringHBExtensions, CountingAndCollectingOccurrences) {
  struct Row {
    const char* name;
    QString text, search;
    NSStringCompareOptions options;
    bool entireWords;
    std::vector<NSRange> ranges;
  };
  const NSStringCompareOptions none = NSStringCompareOptions(0);
  const Row rows[] = {
      {"NonOverlapping", u"aaaa"_qs, u"aa"_qs, none, false, {{0, 2}, {2, 2}}},
      {"CaseInsensitive", u"Plan plan PLAN"_qs, u"plan"_qs, NSCaseInsensitiveSearch, false, {{0, 4}, {5, 4}, {10, 4}}},
      {"Diacritics", u"Café cafe"_qs, u"cafe"_qs, NSDiacriticInsensitiveSearch, false, {{5, 4}}},
      {"InsideWordsToo", u"plan planned"_qs, u"plan"_qs, none, false, {{0, 4}, {5, 4}}},
      {"EntireWordsOnly", u"plan planned, plan."_qs, u"plan"_qs, none, true, {{0, 4}, {14, 4}}},
      {"EntireWordsCaseless", u"Plan planned"_qs, u"PLAN"_qs, NSCaseInsensitiveSearch, true, {{0, 4}}},
      {"EntireWordsNonAscii", u"über übermorgen"_qs, u"über"_qs, none, true, {{0, 4}}},
      {"None", u"abc"_qs, u"x"_qs, none, false, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSArray> found = HB::rangesOfStringOptionsEntireWords(row.text, row.search, row.options, row.entireWords);
    EXPECT_EQ(rangesOf(found), row.ranges);
    EXPECT_EQ(bool(found), !row.ranges.empty());  // nil, not empty, when nothing is found
    if (!row.entireWords) {
      EXPECT_EQ(HB::countOfStringOptions(row.text, row.search, row.options), row.ranges.size());
    }
  }
}

TEST(NSStringHBExtensions, EnumeratingOccurrencesForwardBackwardAndStopping) {
  const QString text = u"x-x-x"_qs;
  std::vector<NSRange> seen;
  HB::enumerateOccurencesOfStringOptionsUsingBlock(text, u"x"_qs, NSStringCompareOptions(0),
                                                   [&](NSRange range, bool*) { seen.push_back(range); });
  EXPECT_EQ(seen, (std::vector<NSRange>{{0, 1}, {2, 1}, {4, 1}}));
  seen.clear();
  HB::enumerateOccurencesOfStringOptionsUsingBlock(text, u"x"_qs, NSBackwardsSearch,
                                                   [&](NSRange range, bool*) { seen.push_back(range); });
  EXPECT_EQ(seen, (std::vector<NSRange>{{4, 1}, {2, 1}, {0, 1}}));
  seen.clear();
  HB::enumerateOccurencesOfStringOptionsUsingBlock(text, u"x"_qs, NSStringCompareOptions(0), [&](NSRange range, bool* stop) {
    seen.push_back(range);
    *stop = seen.size() == 2;
  });
  EXPECT_EQ(seen.size(), 2u);
  int calls = 0;
  HB::enumerateOccurencesOfStringOptionsUsingBlock(text, u"y"_qs, NSStringCompareOptions(0), [&](NSRange, bool*) { ++calls; });
  EXPECT_EQ(calls, 0);
}

TEST(NSStringHBExtensions, ParagraphsSuffixesAndLocales) {
  struct Row {
    const char* name;
    QString text;
    bool multiple;
  };
  const Row rows[] = {
      {"OneLine", u"plan"_qs, false},
      {"TrailingLineFeed", u"plan\n"_qs, false},
      {"TrailingCrLf", u"plan\r\n"_qs, false},
      {"TwoLines", u"a\nb"_qs, true},
      {"CarriageReturn", u"a\rb"_qs, true},
      {"ParagraphSeparator", u"a\u2029b"_qs, true},
      {"LineSeparatorIsNotAParagraph", u"a\u2028b"_qs, false},
      {"EmptyParagraphs", u"\n\n"_qs, true},
      {"Empty", u""_qs, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HB::hasMultipleParagraphs(row.text), row.multiple);
  }
  EXPECT_EQ(HB::commonSuffixWithStringOptions(u"Report.PDF"_qs, u"draft.pdf"_qs, NSCaseInsensitiveSearch), u"t.PDF"_qs);
  EXPECT_EQ(HB::commonSuffixWithStringOptions(u"Report.PDF"_qs, u"draft.pdf"_qs, NSStringCompareOptions(0)), u""_qs);
  EXPECT_EQ(HB::commonSuffixWithStringOptions(u"abc"_qs, QString(), NSStringCompareOptions(0)), u"abc"_qs);
  EXPECT_EQ(HB::compareLocale(u"ä"_qs, u"z"_qs, u"de_DE"_qs), NSOrderedAscending);
  EXPECT_EQ(HB::compareLocale(u"ä"_qs, u"z"_qs, u"sv_SE"_qs), NSOrderedDescending);
  EXPECT_EQ(HB::compareLocale(u"a"_qs, u"B"_qs, QString()), NSOrderedDescending);  // no locale: UTF-16 order
}

TEST(NSStringHBExtensions, RelativePaths) {
  struct Row {
    const char* name;
    QString from, to, expected;
  };
  const Row rows[] = {
      {"Sibling", u"/a/b/c.txt"_qs, u"/a/d/e.txt"_qs, u"../d/e.txt"_qs},
      {"SameFolder", u"/a/b/c.txt"_qs, u"/a/b/d.txt"_qs, u"d.txt"_qs},
      {"Itself", u"/a/b/c.txt"_qs, u"/a/b/c.txt"_qs, u"c.txt"_qs},
      {"Deeper", u"/a/c.txt"_qs, u"/a/b/d/e.txt"_qs, u"b/d/e.txt"_qs},
      {"TwoUp", u"/a/b/c/f.txt"_qs, u"/a/x.txt"_qs, u"../../x.txt"_qs},
      {"NothingShared", u"/p/f.txt"_qs, u"/q/g.txt"_qs, u"../q/g.txt"_qs},
      {"RelativePaths", u"doc/plan.xml"_qs, u"doc/res/logo.png"_qs, u"res/logo.png"_qs},
      {"DoubleSlashes", u"/a//b/c.txt"_qs, u"/a/b/d.txt"_qs, u"d.txt"_qs},
      {"NonAscii", u"/Pläne/2024/a.txt"_qs, u"/Pläne/Bilder/b.png"_qs, u"../Bilder/b.png"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HB::relativePathToPath(row.from, row.to), row.expected);
  }
}

TEST(NSStringHBExtensions, Base64SkipsForeignCharactersAndRefusesBrokenText) {
  struct Row {
    const char* name;
    QString text;
    QByteArray expected;
    bool null;
  };
  const Row rows[] = {
      {"Plain", u"UGxhbg=="_qs, QByteArray("Plan"), false},
      {"LineBreaksAndSpaces", u"UGxh\r\nbg = ="_qs, QByteArray("Plan"), false},
      {"NoPadding", u"UGxhbjEy"_qs, QByteArray("Plan12"), false},
      {"Empty", u""_qs, QByteArray(""), false},
      {"MissingPadding", u"UGxhbg"_qs, QByteArray(), true},
      {"PaddingInside", u"UG==bg=="_qs, QByteArray(), true},
      {"TooMuchPadding", u"U==="_qs, QByteArray(), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<NSError> error;
    const QByteArray decoded = HB::decodeBase64Error(row.text, &error);
    EXPECT_EQ(decoded, row.expected);
    EXPECT_EQ(decoded.isNull(), row.null);
    EXPECT_FALSE(error);
  }
}

TEST(NSStringHBExtensions, StyleSheetProperties) {
  const Ref<NSDictionary> properties = HB::dictionaryWithCSSProperties(u"color : red;font: 12px  Arial ;bold;:x;a:b:c"_qs);
  EXPECT_EQ(NS::description(properties->objectForKey(u"color"_qs)), u"red"_qs);
  EXPECT_EQ(NS::description(properties->objectForKey(u"font"_qs)), u"12px  Arial"_qs);
  EXPECT_EQ(NS::description(properties->objectForKey(u"bold"_qs)), u"bold"_qs);  // no ":": its own value
  EXPECT_EQ(NS::description(properties->objectForKey(u"a"_qs)), u"c"_qs);        // the last piece
  EXPECT_EQ(properties->count(), 4u);  // ":x" has an empty name and is skipped
  EXPECT_EQ(HB::dictionaryWithCSSProperties(u""_qs)->count(), 0u);
}

TEST(NSStringHBExtensions, SubstringOfAMatchGroup) {
  const Ref<NSRegularExpression> pattern =
      NSRegularExpression::regularExpressionWithPatternOptionsError(u"(.+) ([0-9][0-9])|(x)"_qs, NSRegularExpressionOptions(0), nullptr);
  const QString text = u"Plan 07"_qs;
  const Ref<NSTextCheckingResult> match = pattern->firstMatchInStringOptionsRange(text, NSMatchingOptions(0), {0, 7});
  EXPECT_EQ(HB::substringWithMatchRangeIndex(text, match, 0), text);
  EXPECT_EQ(HB::substringWithMatchRangeIndex(text, match, 2), u"07"_qs);
  EXPECT_TRUE(HB::substringWithMatchRangeIndex(text, match, 3).isNull());  // took no part
  EXPECT_TRUE(HB::substringWithMatchRangeIndex(text, nullptr, 1).isNull());
}

TEST(NSStringHBExtensions, ComponentAroundAnInsertionIndex) {
  struct Row {
    const char* name;
    QString text;
    uint64_t index;
    QString component, prefix, suffix;
    QStringList prefixComponents, suffixComponents;
  };
  const Row rows[] = {
      {"Middle", u"Ann; Bo ;Cy"_qs, 6, u" Bo "_qs, u"Ann;"_qs, u";Cy"_qs, {u"Ann"_qs}, {u"Cy"_qs}},
      {"First", u"Ann;Bo"_qs, 1, u"Ann"_qs, u""_qs, u";Bo"_qs, {}, {u"Bo"_qs}},
      {"Last", u"Ann;Bo"_qs, 6, u"Bo"_qs, u"Ann;"_qs, u""_qs, {u"Ann"_qs}, {}},
      {"RightAfterSeparator", u"Ann;"_qs, 4, u""_qs, u"Ann;"_qs, u""_qs, {u"Ann"_qs}, {}},
      {"IndexBeyondLength", u"Ann;Bo"_qs, 99, u"Bo"_qs, u"Ann;"_qs, u""_qs, {u"Ann"_qs}, {}},
      {"EmptyPiecesDropped", u" ;Ann; ;x;;Bo"_qs, 10, u""_qs, u" ;Ann; ;x;"_qs, u";Bo"_qs, {u"Ann"_qs, u"x"_qs}, {u"Bo"_qs}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QString prefix, suffix;
    QStringList prefixComponents, suffixComponents;
    EXPECT_EQ(HB::componentForInsertionIndexInStringSeparatorPrefixPrefixComponentsSuffixSuffixComponents(
                  row.index, row.text, u';', &prefix, &prefixComponents, &suffix, &suffixComponents),
              row.component);
    EXPECT_EQ(prefix, row.prefix);
    EXPECT_EQ(suffix, row.suffix);
    EXPECT_EQ(prefixComponents, row.prefixComponents);
    EXPECT_EQ(suffixComponents, row.suffixComponents);
  }
  // Every out-argument is optional.
  EXPECT_EQ(HB::componentForInsertionIndexInStringSeparatorPrefixPrefixComponentsSuffixSuffixComponents(
                2, u"ab;c"_qs, u';', nullptr, nullptr, nullptr, nullptr),
            u"ab"_qs);
}

TEST(NSStringHBExtensions, CompletingASeparatedList) {
  const auto completer = [](const QString& typed) {
    QStringList candidates;
    for (const QString& name : {u"Anna"_qs, u"Andreas"_qs, u"Bob"_qs})
      if (name.startsWith(typed, Qt::CaseInsensitive)) candidates += name;
    return candidates;
  };
  NSRange component{}, completed{};
  // "an" typed after "Bob; ": Anna is first and free.
  QString text = u"Bob; an"_qs;
  EXPECT_EQ(HB::completedStringForInsertionIndexSeparatorComponentRangeCompletedRangePreservingCaseCompleter(
                text, 7, u';', &component, &completed, false, completer),
            u"Bob; Anna"_qs);
  EXPECT_EQ(component, (NSRange{5, 4}));
  EXPECT_EQ(completed, (NSRange{7, 2}));
  // Preserving case keeps what was typed and adds the rest.
  EXPECT_EQ(HB::completedStringForInsertionIndexSeparatorComponentRangeCompletedRangePreservingCaseCompleter(
                text, 7, u';', &component, &completed, true, completer),
            u"Bob; anna"_qs);
  // Anna is already in the list: the next candidate is taken; the suffix stays.
  text = u"Anna;an;Bob"_qs;
  EXPECT_EQ(HB::completedStringForInsertionIndexSeparatorComponentRangeCompletedRangePreservingCaseCompleter(
                text, 7, u';', &component, &completed, false, completer),
            u"Anna;Andreas;Bob"_qs);
  EXPECT_EQ(component, (NSRange{5, 7}));
  EXPECT_EQ(completed, (NSRange{7, 5}));
  // Every candidate taken: nothing, with the ranges at their defaults.
  text = u"Bob; b"_qs;
  EXPECT_TRUE(HB::completedStringForInsertionIndexSeparatorComponentRangeCompletedRangePreservingCaseCompleter(
                  text, 6, u';', &component, &completed, false, completer)
                  .isNull());
  EXPECT_EQ(component, (NSRange{5, 1}));
  EXPECT_EQ(completed, (NSRange{6, 0}));
  // An empty component: nothing, and both ranges not found.
  EXPECT_TRUE(HB::completedStringForInsertionIndexSeparatorComponentRangeCompletedRangePreservingCaseCompleter(
                  u"Bob;"_qs, 4, u';', &component, &completed, false, completer)
                  .isNull());
  EXPECT_EQ(component, kMissing);
  EXPECT_EQ(completed, kMissing);
}

TEST(NSStringHBExtensions, MutableStringIntegers) {
  struct Row {
    const char* name;
    int64_t value;
    int base;
    uint64_t width;
    QString lower, upper;
  };
  const Row rows[] = {
      {"HexPadded", 10, 16, 2, u"a"_qs, u"0A"_qs},
      {"ZeroWidthZero", 0, 16, 0, u"0"_qs, u"0"_qs},
      {"WiderThanWidth", 0x1234, 16, 2, u"1234"_qs, u"1234"_qs},
      {"Binary", 5, 2, 8, u"101"_qs, u"00000101"_qs},
      {"NegativeReadUnsigned", -1, 16, 0, u"ffffffffffffffff"_qs, u"FFFFFFFFFFFFFFFF"_qs},
      {"Decimal", 1234567, 10, 0, u"1234567"_qs, u"1234567"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QString lower = u"#"_qs, upper = u"#"_qs;
    HB::appendIntegerBase(lower, row.value, row.base);
    HB::appendIntegerUppercaseBaseMinimalWidth(upper, row.value, row.base, row.width);
    EXPECT_EQ(lower, u"#"_qs + row.lower);
    EXPECT_EQ(upper, u"#"_qs + row.upper);
  }
  QString plain;
  HB::appendIntegerUppercaseBase(plain, 255, 16);
  EXPECT_EQ(plain, u"FF"_qs);
}

TEST(NSStringHBExtensions, RemovingCharactersXMLForbids) {
  struct Row {
    const char* name;
    QString text, expected;
  };
  const Row rows[] = {
      {"KeepsTabAndLineBreaks", u"a\tb\nc\rd"_qs, u"a\tb\nc\rd"_qs},
      {"RemovesControls", u"a\u0001b\u000Bc\u000Cd\u001Fe"_qs, u"abcde"_qs},
      {"RemovesNonCharacters", u"a\uFFFEb\uFFFFc"_qs, u"abc"_qs},
      {"KeepsPrivateUseAndBmp", u"\uE000ü€\uFFFD"_qs, u"\uE000ü€\uFFFD"_qs},
      // Characters beyond the BMP are allowed in XML; only broken surrogates go.
      {"KeepsSupplementary", u"Plan 😀 𝄞"_qs, u"Plan 😀 𝄞"_qs},
      {"RemovesLoneSurrogates", u"a"_qs + QChar(0xD83D) + u"b"_qs + QChar(0xDE00), u"ab"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QString text = row.text;
    HB::removeInvalidXMLCharacters(text);
    EXPECT_EQ(text, row.expected);
  }
}

TEST(NSStringHBExtensions, XMLFormKeepsTheTextInTheValueAttribute) {
  const Ref<HBXMLCoder> coder = HBXMLCoder::alloc()->init();
  const Ref<NSString> string = NSString::stringWithString(u"Plan \"A\" & <B> ü 😀"_qs);
  const Ref<NSXMLElement> element = string->XMLElementWithNameCoder(QString(), coder);
  EXPECT_EQ(element->name(), u"string"_qs);
  EXPECT_EQ(string->XMLElementWithNameCoder(u"title"_qs, coder)->name(), u"title"_qs);
  // Through text and back, found by the element name "string".
  const QByteArray data = NSXMLNode::documentWithRootElement(NSArray::of({string, Id(u""_qs)})->XMLElementWithNameCoder(QString(), coder))->XMLData();
  Ref<NSError> error;
  const Ref<NSXMLDocument> document = NSXMLDocument::alloc()->initWithDataOptionsError(data, NSXMLNodeOptionsNone, &error);
  ASSERT_TRUE(document);
  const Id decoded = coder->decodeObjectFromXMLElementError(document->rootElement(), &error);
  ASSERT_TRUE(decoded) << NS::description(error).toStdString();
  EXPECT_TRUE(NS::isEqual(decoded, NSArray::of({string, Id(u""_qs)})));
  // Without the attribute there is nothing to read.
  const Ref<NSXMLElement> bare = NSXMLNode::elementWithName(u"string"_qs);
  EXPECT_FALSE(NSString::alloc()->initWithXMLElementCoderError(bare, coder, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), HBErrorCodeInvalidXMLElement);
}

TEST(NSStringHBExtensions, CharactersFromASet) {
  const Ref<NSCharacterSet> digits = NSCharacterSet::decimalDigitCharacterSet();
  const Ref<NSCharacterSet> clefs = NSCharacterSet::characterSetWithCharactersInString(u"𝄞"_qs);
  struct Row {
    const char* name;
    QString text;
    Ref<NSCharacterSet> set;
    QString substituted;
    bool only;
  };
  const Row rows[] = {
      {"Digits", u"a1b22"_qs, digits, u"a#b##"_qs, false},
      {"AllDigits", u"٣4"_qs, digits, u"##"_qs, true},  // Arabic-Indic three is a digit too
      {"NoneFromSet", u"plan"_qs, digits, u"plan"_qs, false},
      {"Empty", u""_qs, digits, u""_qs, true},
      {"PairIsOneCharacter", u"𝄞x𝄞"_qs, clefs, u"#x#"_qs, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HB::stringWithSubstituteForCharactersFromSet(row.text, u"#"_qs, row.set), row.substituted);
    EXPECT_EQ(HB::onlyContainsCharactersFromSet(row.text, row.set), row.only);
  }
  EXPECT_EQ(HB::stringWithSubstituteForCharactersFromSet(u"a b\tc"_qs, u"__"_qs, NSCharacterSet::whitespaceCharacterSet()),
            u"a__b__c"_qs);
  const Ref<NSCharacterSet> iwsn = HB::iwsnSet();
  EXPECT_EQ(HB::iwsnSet().get(), iwsn.get());
  EXPECT_TRUE(iwsn->characterIsMember(u'x'));
  for (char16_t c : {u' ', u'\t', u'\n', u'\r', u'\u0085', u'\u00A0', u'\u2028'}) EXPECT_FALSE(iwsn->characterIsMember(c));
}

TEST(NSStringHBExtensions, EmptyResultsAreStringsNotNil) {
  const auto check = [](const char* name, const QString& result) {
    SCOPED_TRACE(name);
    EXPECT_EQ(result, u""_qs);
    EXPECT_FALSE(result.isNull());
  };
  check("NoCommonSuffix", HB::commonSuffixWithStringOptions(u"abc"_qs, u"xyz"_qs, NSStringCompareOptions(0)));
  check("AllSubstitutedByNothing",
        HB::stringWithSubstituteForCharactersFromSet(u"12"_qs, u""_qs, NSCharacterSet::decimalDigitCharacterSet()));
  check("AllControlCharacters", HB::stringByRemovingControlCharacters(u"\u0001\u200B"_qs));
  QString forbidden = u"\u0001\uFFFF"_qs;
  HB::removeInvalidXMLCharacters(forbidden);
  check("AllForbiddenInXML", forbidden);
  check("EmptyComponent", HB::componentForInsertionIndexInStringSeparatorPrefixPrefixComponentsSuffixSuffixComponents(
                              4, u"Ann;"_qs, u';', nullptr, nullptr, nullptr, nullptr));
  check("ReverseOfEmpty", HB::reverseString(u""_qs));
  check("RelativeToItselfWithoutComponents", HB::relativePathToPath(u""_qs, u""_qs));
  check("UnescapedEmpty", HB::stringByURLUnescapingWithEncoding(u""_qs, NSUTF8StringEncoding));
  check("EscapedEmptyQueryComponent", HB::stringByURLEscapingQueryComponent(u""_qs));
}

}  // namespace
