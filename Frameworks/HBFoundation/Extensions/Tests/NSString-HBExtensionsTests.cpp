// NSString(HBExtensions): case, quoting, white space, lines, affixes, comparison and builders, over empty, null and non-ASCII text.
#include "HBFoundation/Extensions/NSString-HBExtensions.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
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

}  // namespace
