// NSString(Comparison): ordering under each compare option with and without a locale,
// searching with folding that keeps whole characters, and folding itself.
#include "HBFoundation/Platform/Foundation/NSString-Comparison.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(NSStringComparison, OrderUnderEachOption) {
  struct Row {
    const char* name;
    QString a, b;
    NSStringCompareOptions options;
    NSComparisonResult expected;
  };
  const NSStringCompareOptions none = NSStringCompareOptions(0);
  const Row rows[] = {
      {"UnitsPutCapitalsFirst", u"a"_qs, u"B"_qs, none, NSOrderedDescending},
      {"CaseInsensitiveIgnoresCase", u"a"_qs, u"B"_qs, NSCaseInsensitiveSearch, NSOrderedAscending},
      {"CaseInsensitiveEqual", u"Straße"_qs, u"STRASSE"_qs, NSCaseInsensitiveSearch, NSOrderedSame},
      {"CanonicalFormsEqual", u"e\u0301"_qs, u"é"_qs, none, NSOrderedSame},
      {"LiteralKeepsForms", u"e\u0301"_qs, u"é"_qs, NSLiteralSearch, NSOrderedAscending},
      {"DiacriticsCount", u"resume"_qs, u"résumé"_qs, none, NSOrderedAscending},
      {"DiacriticInsensitive", u"resume"_qs, u"résumé"_qs, NSDiacriticInsensitiveSearch, NSOrderedSame},
      {"DiacriticInsensitiveKeepsCase", u"Resume"_qs, u"résumé"_qs, NSDiacriticInsensitiveSearch, NSOrderedAscending},
      {"NumericByValue", u"Task 9"_qs, u"Task 10"_qs, NSNumericSearch, NSOrderedAscending},
      {"WithoutNumericByUnits", u"Task 9"_qs, u"Task 10"_qs, none, NSOrderedDescending},
      {"NumericLeadingZeros", u"v007"_qs, u"v7"_qs, NSNumericSearch, NSOrderedSame},
      {"NumericThenText", u"2a"_qs, u"2b"_qs, NSNumericSearch, NSOrderedAscending},
      {"NumericLongRuns", u"x99999999999999999999"_qs, u"x100000000000000000000"_qs, NSNumericSearch, NSOrderedAscending},
      {"WidthInsensitive", u"ＡＢＣ１"_qs, u"ABC1"_qs, NSWidthInsensitiveSearch, NSOrderedSame},
      {"WidthCounts", u"ＡＢＣ"_qs, u"ABC"_qs, none, NSOrderedDescending},
      {"PrefixFirst", u"Plan"_qs, u"Plans"_qs, none, NSOrderedAscending},
      // Case folds to lower case: "_" (0x5F) sorts before "b", though after "B".
      {"CaseFoldsToLower", u"a_"_qs, u"AB"_qs, NSCaseInsensitiveSearch, NSOrderedAscending},
      {"CaseFoldsToLowerNonAscii", u"ä_"_qs, u"ÄB"_qs, NSCaseInsensitiveSearch, NSOrderedAscending},
      {"NumericCaseInsensitive", u"File 10"_qs, u"file 9"_qs, NSCaseInsensitiveSearch | NSNumericSearch, NSOrderedDescending},
      {"ForcedOrderingBreaksTies", u"abc"_qs, u"ABC"_qs, NSCaseInsensitiveSearch | NSForcedOrderingSearch,
       NSOrderedDescending},
      {"ForcedOrderingSameText", u"abc"_qs, u"abc"_qs, NSCaseInsensitiveSearch | NSForcedOrderingSearch, NSOrderedSame},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NS::compareOptions(row.a, row.b, row.options), row.expected);
    // The reverse question gives the reverse answer.
    EXPECT_EQ(NS::compareOptions(row.b, row.a, row.options), NSComparisonResult(-row.expected));
  }
}

TEST(NSStringComparison, LocaleCollationOrdersLikeItsLanguage) {
  const QString english = u"en_US"_qs, swedish = u"sv_SE"_qs;
  const NSStringCompareOptions none = NSStringCompareOptions(0);
  const auto compare = [](const QString& a, const QString& b, NSStringCompareOptions options, const QString& locale) {
    return NS::compareOptionsRangeLocale(a, b, options, {0, uint64_t(a.size())}, locale);
  };
  EXPECT_EQ(compare(u"a"_qs, u"B"_qs, none, english), NSOrderedAscending);  // letters before case
  EXPECT_EQ(compare(u"a"_qs, u"A"_qs, none, english), NSOrderedAscending);
  EXPECT_EQ(compare(u"a"_qs, u"A"_qs, NSCaseInsensitiveSearch, english), NSOrderedSame);
  EXPECT_EQ(compare(u"ä"_qs, u"z"_qs, none, english), NSOrderedAscending);
  EXPECT_EQ(compare(u"ä"_qs, u"z"_qs, none, swedish), NSOrderedDescending);  // ä after z in Swedish
  EXPECT_EQ(compare(u"Café"_qs, u"cafe"_qs, NSDiacriticInsensitiveSearch, english), NSOrderedDescending);
  EXPECT_EQ(compare(u"Café"_qs, u"cafe"_qs, NSDiacriticInsensitiveSearch | NSCaseInsensitiveSearch, english),
            NSOrderedSame);
  EXPECT_EQ(compare(u"file9"_qs, u"file10"_qs, NSNumericSearch, english), NSOrderedAscending);
  EXPECT_EQ(compare(u"file9"_qs, u"file10"_qs, none, english), NSOrderedDescending);
  EXPECT_EQ(compare(u"ＡＢ"_qs, u"AB"_qs, NSWidthInsensitiveSearch, english), NSOrderedSame);
  EXPECT_EQ(compare(u"a"_qs, u"A"_qs, NSCaseInsensitiveSearch | NSForcedOrderingSearch, english), NSOrderedDescending);
}

TEST(NSStringComparison, RangeLimitsTheReceiverOnly) {
  EXPECT_EQ(NS::compareOptionsRange(u"xxPlanxx"_qs, u"plan"_qs, NSCaseInsensitiveSearch, {2, 4}), NSOrderedSame);
  EXPECT_EQ(NS::compareOptionsRange(u"xxPlanxx"_qs, u"plan"_qs, NSCaseInsensitiveSearch, {2, 5}), NSOrderedDescending);
  EXPECT_EQ(HB::Testing::raisedName([] { NS::compareOptionsRange(u"ab"_qs, u"ab"_qs, NSLiteralSearch, {1, 2}); }),
            NSRangeException);
}

TEST(NSStringComparison, SearchFindsWholeCharactersUnderOptions) {
  struct Row {
    const char* name;
    QString text, search;
    NSStringCompareOptions options;
    NSRange expected;
  };
  const NSStringCompareOptions none = NSStringCompareOptions(0);
  const NSRange missing{uint64_t(NSNotFound), 0};
  const Row rows[] = {
      {"Plain", u"one two two"_qs, u"two"_qs, none, {4, 3}},
      {"Backwards", u"one two two"_qs, u"two"_qs, NSBackwardsSearch, {8, 3}},
      {"AnchoredMisses", u"one two"_qs, u"two"_qs, NSAnchoredSearch, missing},
      {"AnchoredHits", u"two one"_qs, u"two"_qs, NSAnchoredSearch, {0, 3}},
      {"AnchoredBackwardsAtEnd", u"one two"_qs, u"two"_qs, NSAnchoredSearch | NSBackwardsSearch, {4, 3}},
      {"CaseInsensitive", u"Ein PLAN"_qs, u"plan"_qs, NSCaseInsensitiveSearch, {4, 4}},
      {"CaseSensitiveMisses", u"Ein PLAN"_qs, u"plan"_qs, none, missing},
      {"SharpSGrowsWhenFolded", u"die Straße hier"_qs, u"STRASSE"_qs, NSCaseInsensitiveSearch, {4, 6}},
      {"DiacriticInsensitive", u"le café noir"_qs, u"cafe"_qs, NSDiacriticInsensitiveSearch, {3, 4}},
      {"DecomposedTextMatchesComposed", u"cafe\u0301!"_qs, u"café"_qs, none, {0, 5}},
      // "e" must not match the first half of "e" + combining acute.
      {"NoMatchInsideACharacter", u"cafe\u0301"_qs, u"cafe"_qs, none, missing},
      {"LiteralMatchesUnits", u"cafe\u0301"_qs, u"cafe"_qs, NSLiteralSearch, {0, 4}},
      {"WidthInsensitive", u"品番ＡＢ１"_qs, u"AB1"_qs, NSWidthInsensitiveSearch, {2, 3}},
      {"SurrogatePairs", u"𝄞 clef 𝄞"_qs, u"𝄞"_qs, NSBackwardsSearch, {8, 2}},
      {"RegularExpression", u"order 42, item 7"_qs, u"[0-9]+"_qs, NSRegularExpressionSearch, {6, 2}},
      {"RegularExpressionBackwards", u"order 42, item 7"_qs, u"[0-9]+"_qs,
       NSRegularExpressionSearch | NSBackwardsSearch, {15, 1}},
      {"RegularExpressionCaseless", u"Total"_qs, u"^t.*L$"_qs, NSRegularExpressionSearch | NSCaseInsensitiveSearch,
       {0, 5}},
      {"RegularExpressionAnchored", u"x42"_qs, u"[0-9]+"_qs, NSRegularExpressionSearch | NSAnchoredSearch, missing},
      {"EmptySearch", u"abc"_qs, u""_qs, none, missing},
      // KELVIN SIGN is canonically the letter K.
      {"CanonicalSingleton", u"5 K"_qs, u"\u212A"_qs, none, {2, 1}},
      {"CanonicalSingletonLiteral", u"5 K"_qs, u"\u212A"_qs, NSLiteralSearch, missing},
      {"AsciiCaseInsensitiveBackwards", u"ab AB"_qs, u"ab"_qs, NSCaseInsensitiveSearch | NSBackwardsSearch, {3, 2}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NS::rangeOfStringOptions(row.text, row.search, row.options), row.expected);
  }
  // Within a range: only that part is searched and the answer counts from the string's start.
  EXPECT_EQ(NS::rangeOfStringOptionsRange(u"ab ab ab"_qs, u"ab"_qs, NSStringCompareOptions(0), {1, 5}),
            (NSRange{3, 2}));
  EXPECT_EQ(NS::rangeOfStringOptionsRange(u"ab ab ab"_qs, u"ab"_qs, NSBackwardsSearch, {0, 7}), (NSRange{3, 2}));
}

TEST(NSStringComparison, FoldingAndCommonPrefixes) {
  EXPECT_EQ(NS::stringByFoldingWithOptionsLocale(u"Éte\u0301 ＡＢ"_qs,
                                                 NSCaseInsensitiveSearch | NSDiacriticInsensitiveSearch |
                                                     NSWidthInsensitiveSearch,
                                                 QString()),
            u"ete ab"_qs);
  EXPECT_EQ(NS::stringByFoldingWithOptionsLocale(u"Ab"_qs, NSNumericSearch, QString()), u"Ab"_qs);
  EXPECT_EQ(NS::commonPrefixWithStringOptions(u"Résumé"_qs, u"resumes"_qs,
                                              NSCaseInsensitiveSearch | NSDiacriticInsensitiveSearch),
            u"Résumé"_qs);
  EXPECT_EQ(NS::commonPrefixWithStringOptions(u"cafe\u0301"_qs, u"cafe"_qs, NSStringCompareOptions(0)), u"caf"_qs);
  EXPECT_EQ(NS::commonPrefixWithStringOptions(u"cafe\u0301"_qs, u"cafe"_qs, NSLiteralSearch), u"cafe"_qs);
}

}  // namespace
