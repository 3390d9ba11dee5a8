// NSRegularExpression: compile errors, matches with groups within ranges, anchoring at range
// bounds, template replacement and literal escaping.
#include "HBFoundation/Platform/Foundation/NSRegularExpression.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSTextCheckingResult.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr NSRange kMissing{uint64_t(NSNotFound), 0};

Ref<NSRegularExpression> expression(const QString& pattern,
                                    NSRegularExpressionOptions options = NSRegularExpressionOptions(0)) {
  Ref<NSError> error;
  Ref<NSRegularExpression> compiled = NSRegularExpression::regularExpressionWithPatternOptionsError(pattern, options, &error);
  EXPECT_TRUE(compiled) << pattern.toStdString();
  EXPECT_FALSE(error);
  return compiled;
}

NSRange whole(const QString& s) { return {0, uint64_t(s.size())}; }

TEST(NSRegularExpression, APatternThatDoesNotCompileGivesAFormattingError) {
  Ref<NSError> error;
  EXPECT_FALSE(NSRegularExpression::regularExpressionWithPatternOptionsError(u"(unclosed"_qs,
                                                                             NSRegularExpressionOptions(0), &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), NSCocoaErrorDomain);
  EXPECT_EQ(error->code(), NSFormattingError);
  // Without an error argument it is still just nil.
  EXPECT_FALSE(NSRegularExpression::regularExpressionWithPatternOptionsError(u"[a-"_qs, NSRegularExpressionOptions(0),
                                                                             nullptr));
}

TEST(NSRegularExpression, FirstMatchReportsGroupsAndGroupsThatTookNoPart) {
  const Ref<NSRegularExpression> pattern = expression(u"(.+) ([0-9][0-9])|(none)"_qs);
  EXPECT_EQ(pattern->numberOfCaptureGroups(), 3u);
  const QString text = u"Täsk 09"_qs;
  const Ref<NSTextCheckingResult> match = pattern->firstMatchInStringOptionsRange(text, NSMatchingOptions(0), whole(text));
  ASSERT_TRUE(match);
  EXPECT_EQ(match->numberOfRanges(), 4u);
  EXPECT_EQ(match->range(), (NSRange{0, 7}));
  EXPECT_EQ(match->rangeAtIndex(1), (NSRange{0, 4}));
  EXPECT_EQ(match->rangeAtIndex(2), (NSRange{5, 2}));
  EXPECT_EQ(match->rangeAtIndex(3), kMissing);
  EXPECT_EQ(match->regularExpression().get(), pattern.get());
  EXPECT_EQ(HB::Testing::raisedName([&] { match->rangeAtIndex(4); }), NSRangeException);
  EXPECT_FALSE(pattern->firstMatchInStringOptionsRange(u"Task"_qs, NSMatchingOptions(0), {0, 4}));
}

TEST(NSRegularExpression, MatchesStayInsideTheRangeWhoseEndsAnchor) {
  const QString text = u"ab12cd345ef6"_qs;
  const Ref<NSRegularExpression> digits = expression(u"[0-9]+"_qs);
  const Ref<NSArray> all = digits->matchesInStringOptionsRange(text, NSMatchingOptions(0), whole(text));
  ASSERT_EQ(all->count(), 3u);
  EXPECT_EQ(all->objectAtIndex(1).as<NSTextCheckingResult>()->range(), (NSRange{6, 3}));
  // Part of the range: "2cd34" holds "2" and "34".
  EXPECT_EQ(digits->numberOfMatchesInStringOptionsRange(text, NSMatchingOptions(0), {3, 5}), 2u);
  EXPECT_EQ(digits->rangeOfFirstMatchInStringOptionsRange(text, NSMatchingOptions(0), {7, 5}), (NSRange{7, 2}));
  // "^" matches at the start of the range searched, unless anchoring bounds are turned off.
  const Ref<NSRegularExpression> leading = expression(u"^[0-9]"_qs);
  EXPECT_EQ(leading->rangeOfFirstMatchInStringOptionsRange(text, NSMatchingOptions(0), {2, 3}), (NSRange{2, 1}));
  EXPECT_EQ(leading->rangeOfFirstMatchInStringOptionsRange(text, NSMatchingWithoutAnchoringBounds, {2, 3}), kMissing);
  // Anchored: matches must follow each other from the range start.
  EXPECT_EQ(digits->numberOfMatchesInStringOptionsRange(text, NSMatchingAnchored, {2, 10}), 1u);
  EXPECT_EQ(digits->numberOfMatchesInStringOptionsRange(text, NSMatchingAnchored, whole(text)), 0u);
  EXPECT_EQ(HB::Testing::raisedName([&] { digits->numberOfMatchesInStringOptionsRange(text, NSMatchingOptions(0), {5, 8}); }),
            NSRangeException);
  // The enumeration stops when asked.
  int calls = 0;
  digits->enumerateMatchesInStringOptionsRangeUsingBlock(text, NSMatchingOptions(0), whole(text),
                                                         [&](const Ref<NSTextCheckingResult>&, NSMatchingFlags, bool* stop) {
                                                           ++calls;
                                                           *stop = true;
                                                         });
  EXPECT_EQ(calls, 1);
}

TEST(NSRegularExpression, OptionsChangeWhatMatches) {
  struct Row {
    const char* name;
    QString pattern, text;
    NSRegularExpressionOptions options;
    uint64_t matches;
  };
  const NSRegularExpressionOptions none = NSRegularExpressionOptions(0);
  const Row rows[] = {
      {"CaseSensitive", u"plan"_qs, u"Plan PLAN plan"_qs, none, 1},
      {"CaseInsensitive", u"plan"_qs, u"Plan PLAN plan"_qs, NSRegularExpressionCaseInsensitive, 3},
      {"CaseInsensitiveNonAscii", u"ärger"_qs, u"ÄRGER"_qs, NSRegularExpressionCaseInsensitive, 1},
      {"MetacharactersIgnored", u"a.b"_qs, u"a.b axb"_qs, NSRegularExpressionIgnoreMetacharacters, 1},
      {"DotStopsAtLineBreak", u"a.b"_qs, u"a\nb"_qs, none, 0},
      {"DotMatchesLineSeparators", u"a.b"_qs, u"a\nb"_qs, NSRegularExpressionDotMatchesLineSeparators, 1},
      {"AnchorsOnWholeText", u"^x"_qs, u"x\nx"_qs, none, 1},
      {"AnchorsMatchLines", u"^x"_qs, u"x\nx"_qs, NSRegularExpressionAnchorsMatchLines, 2},
      {"CommentsAndWhitespace", u"a b # note"_qs, u"ab"_qs, NSRegularExpressionAllowCommentsAndWhitespace, 1},
      {"UnicodeWordCharacters", u"\\w+"_qs, u"naïve"_qs, none, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(expression(row.pattern, row.options)->numberOfMatchesInStringOptionsRange(row.text, NSMatchingOptions(0), whole(row.text)),
              row.matches);
  }
}

TEST(NSRegularExpression, TemplatesReplaceMatchesInsideTheRange) {
  struct Row {
    const char* name;
    QString pattern, text, templ, expected;
  };
  const Row rows[] = {
      {"Groups", u"(\\w+)@(\\w+)"_qs, u"ann@host, bob@web"_qs, u"$2:$1"_qs, u"host:ann, web:bob"_qs},
      {"WholeMatch", u"[0-9]+"_qs, u"a1b22"_qs, u"<$0>"_qs, u"a<1>b<22>"_qs},
      {"EscapedDollar", u"x"_qs, u"x"_qs, u"\\$1\\\\"_qs, u"$1\\"_qs},
      {"DigitsBeyondGroups", u"(a)"_qs, u"a"_qs, u"$12"_qs, u"a2"_qs},
      {"GroupThatTookNoPart", u"(a)|(b)"_qs, u"b"_qs, u"[$1]"_qs, u"[]"_qs},
      {"Backslash", u"([^\\w_])"_qs, u"My rule.x"_qs, u"\\\\$1"_qs, u"My\\ rule\\.x"_qs},
      {"NoMatchKeepsText", u"z"_qs, u"abc"_qs, u"-"_qs, u"abc"_qs},
      {"EverythingRemoved", u"a+"_qs, u"aaa"_qs, u""_qs, u""_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString replaced = expression(row.pattern)->stringByReplacingMatchesInStringOptionsRangeWithTemplate(
        row.text, NSMatchingOptions(0), whole(row.text), row.templ);
    EXPECT_EQ(replaced, row.expected);
    EXPECT_FALSE(replaced.isNull());  // an empty result is still a string
  }
  // Outside the range nothing changes.
  EXPECT_EQ(expression(u"a"_qs)->stringByReplacingMatchesInStringOptionsRangeWithTemplate(u"aaaa"_qs, NSMatchingOptions(0),
                                                                                           {1, 2}, u"b"_qs),
            u"abba"_qs);
  const Ref<NSMutableString> text = NSMutableString::stringWithString(u"1 2 3"_qs);
  EXPECT_EQ(expression(u"[0-9]"_qs)->replaceMatchesInStringOptionsRangeWithTemplate(text, NSMatchingOptions(0), {0, 5},
                                                                                    u"#$0"_qs),
            3u);
  EXPECT_EQ(text->string(), u"#1 #2 #3"_qs);
}

TEST(NSRegularExpression, EscapedPatternsAndTemplatesAreLiteral) {
  const QString text = u"a.b*(c)$1 \\ [x]"_qs;
  const Ref<NSRegularExpression> literal = expression(NSRegularExpression::escapedPatternForString(text));
  const QString haystack = u"zz"_qs + text + u"zz"_qs;
  EXPECT_EQ(literal->rangeOfFirstMatchInStringOptionsRange(haystack, NSMatchingOptions(0), whole(haystack)),
            (NSRange{2, uint64_t(text.size())}));
  EXPECT_EQ(expression(u"z+"_qs)->stringByReplacingMatchesInStringOptionsRangeWithTemplate(
                u"zz"_qs, NSMatchingOptions(0), {0, 2}, NSRegularExpression::escapedTemplateForString(u"$1 \\"_qs)),
            u"$1 \\"_qs);
}

// One shared expression used from several threads at once, as the system's shared patterns
// are (run under the tsan preset too).
TEST(NSRegularExpression, ASharedExpressionServesThreadsAtOnce) {
  const Ref<NSRegularExpression> shared = expression(u"(\\w+) ([0-9]+)"_qs);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        const QString text = QStringLiteral("Task%1 %2, Plan %3").arg(t).arg(i).arg(i * 7);
        const QString replaced = shared->stringByReplacingMatchesInStringOptionsRangeWithTemplate(
            text, NSMatchingOptions(0), whole(text), u"$2:$1"_qs);
        if (replaced != QStringLiteral("%1:Task%2, %3:Plan").arg(i).arg(t).arg(i * 7)) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
