// NSCharacterSet(HBExtensions): the XML white-space and name sets at their production
// boundaries, and the query key/value set against the query set it narrows.
#include "HBFoundation/Platform/Foundation/NSCharacterSet.h"

#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(NSCharacterSetHBExtensions, XMLSetsFollowTheNameProductions) {
  struct Row {
    const char* name;
    char32_t character;
    bool whitespace, nameStart, nameChar;
  };
  const Row rows[] = {
      {"Space", U' ', true, false, false},
      {"Tab", U'\t', true, false, false},
      {"LineFeed", U'\n', true, false, false},
      {"CarriageReturn", U'\r', true, false, false},
      {"NoBreakSpaceIsNotXMLSpace", U'\u00A0', false, false, false},
      {"Letter", U'a', false, true, true},
      {"Colon", U':', false, true, true},
      {"Underscore", U'_', false, true, true},
      {"Digit", U'7', false, false, true},
      {"Hyphen", U'-', false, false, true},
      {"Dot", U'.', false, false, true},
      {"MiddleDot", U'\u00B7', false, false, true},
      {"CombiningGrave", U'\u0300', false, false, true},
      {"UndertieJoiner", U'\u203F', false, false, true},
      {"MultiplicationSignExcluded", U'\u00D7', false, false, false},
      {"DivisionSignExcluded", U'\u00F7', false, false, false},
      {"GreekQuestionMarkGap", U'\u037E', false, false, false},
      {"ZeroWidthNonJoiner", U'\u200C', false, true, true},
      {"Ideograph", U'\u65E5', false, true, true},
      {"IdeographicSpaceExcluded", U'\u3000', false, false, false},
      {"Supplementary", U'\U00010400', false, true, true},
      {"BeyondPlane14", U'\U000F0000', false, false, false},
      {"NonCharacter", U'\uFFFE', false, false, false},
  };
  const Ref<NSCharacterSet> whitespace = NSCharacterSet::xmlWhitespaceCharacterSet();
  const Ref<NSCharacterSet> nonWhitespace = NSCharacterSet::xmlNonWhitespaceCharacterSet();
  const Ref<NSCharacterSet> nameStart = NSCharacterSet::xmlNameStartCharacterSet();
  const Ref<NSCharacterSet> name = NSCharacterSet::xmlNameCharacterSet();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(whitespace->longCharacterIsMember(row.character), row.whitespace);
    EXPECT_EQ(nonWhitespace->longCharacterIsMember(row.character), !row.whitespace);
    EXPECT_EQ(nameStart->longCharacterIsMember(row.character), row.nameStart);
    EXPECT_EQ(name->longCharacterIsMember(row.character), row.nameChar);
  }
  EXPECT_TRUE(name->isSupersetOfSet(nameStart.get()));
  // Shared: the same object each time.
  EXPECT_EQ(NSCharacterSet::xmlNameCharacterSet().get(), name.get());
}

TEST(NSCharacterSetHBExtensions, QueryKeyValueSetIsTheQuerySetWithoutSeparatorsAndPlus) {
  const Ref<NSCharacterSet> keyValue = NSCharacterSet::URLQueryKeyValueAllowedCharacterSet();
  const Ref<NSCharacterSet> query = NSCharacterSet::URLQueryAllowedCharacterSet();
  EXPECT_TRUE(query->isSupersetOfSet(keyValue.get()));
  for (char16_t c = 0; c < 0x80; ++c) {
    SCOPED_TRACE(int(c));
    const bool removed = c == u'&' || c == u'=' || c == u'+';
    EXPECT_EQ(keyValue->characterIsMember(c), query->characterIsMember(c) && !removed);
  }
  EXPECT_FALSE(keyValue->characterIsMember(u'é'));
  EXPECT_EQ(NSCharacterSet::URLQueryKeyValueAllowedCharacterSet().get(), keyValue.get());
}

}  // namespace
