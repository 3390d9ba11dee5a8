// Tests of NSCharacterSet: the standard sets, making and changing sets, and the string
// operations that take a set.
#include "HBFoundation/Platform/Foundation/NSCharacterSet.h"

#include <gtest/gtest.h>

namespace {

struct MemberCase {
  const char* name;
  Ref<NSCharacterSet> (*set)();
  char32_t character;
  bool member;
};

TEST(NSCharacterSetTests, StandardSetsHoldTheirCategories) {
  const MemberCase cases[] = {
      {"tab is white space", &NSCharacterSet::whitespaceCharacterSet, U'\t', true},
      {"no-break space is white space", &NSCharacterSet::whitespaceCharacterSet, U'\u00A0', true},
      {"line feed is no white space", &NSCharacterSet::whitespaceCharacterSet, U'\n', false},
      {"line feed is a newline", &NSCharacterSet::whitespaceAndNewlineCharacterSet, U'\n', true},
      {"next line U+0085", &NSCharacterSet::whitespaceAndNewlineCharacterSet, U'\u0085', true},
      {"line separator", &NSCharacterSet::newlineCharacterSet, U'\u2028', true},
      {"space is no newline", &NSCharacterSet::newlineCharacterSet, U' ', false},
      {"Arabic-Indic digit", &NSCharacterSet::decimalDigitCharacterSet, U'\u0663', true},
      {"combining acute is a letter", &NSCharacterSet::letterCharacterSet, U'\u0301', true},
      {"title-case letter is upper-case", &NSCharacterSet::uppercaseLetterCharacterSet, U'\u01C5', true},
      {"astral letter", &NSCharacterSet::letterCharacterSet, U'\U0001D400', true},
      {"zero-width joiner is a control", &NSCharacterSet::controlCharacterSet, U'\u200D', true},
      {"unassigned is illegal", &NSCharacterSet::illegalCharacterSet, U'\U000E0080', true},
      {"user part refuses ':'", &NSCharacterSet::URLUserAllowedCharacterSet, U':', false},
      {"host part takes '['", &NSCharacterSet::URLHostAllowedCharacterSet, U'[', true},
      {"path refuses ';'", &NSCharacterSet::URLPathAllowedCharacterSet, U';', false},
      {"path refuses '?'", &NSCharacterSet::URLPathAllowedCharacterSet, U'?', false},
      {"query takes '&'", &NSCharacterSet::URLQueryAllowedCharacterSet, U'&', true},
      {"query refuses '#'", &NSCharacterSet::URLQueryAllowedCharacterSet, U'#', false},
      {"query refuses non-ASCII letters", &NSCharacterSet::URLQueryAllowedCharacterSet, U'\u00E9', false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.set()->longCharacterIsMember(c.character), c.member);
  }
  EXPECT_EQ(NSCharacterSet::whitespaceCharacterSet().get(), NSCharacterSet::whitespaceCharacterSet().get());
}

TEST(NSCharacterSetTests, MutableSetsChangeAndCopyIntoImmutableOnes) {
  auto set = NSMutableCharacterSet::characterSetWithSet(NSCharacterSet::decimalDigitCharacterSet().get());
  set->addCharactersInString(u"ab😀"_qs);
  set->removeCharactersInRange(NSMakeRange('0', 5));
  EXPECT_TRUE(set->characterIsMember(u'a'));
  EXPECT_TRUE(set->longCharacterIsMember(U'\U0001F600'));
  EXPECT_FALSE(set->characterIsMember(u'4'));
  EXPECT_TRUE(set->characterIsMember(u'5'));
  EXPECT_TRUE(NSCharacterSet::decimalDigitCharacterSet()->characterIsMember(u'4')) << "the shared set stayed";

  Id copy = set->copyWithZone(nullptr);
  set->invert();
  ASSERT_TRUE(copy.as<NSCharacterSet>());
  EXPECT_FALSE(copy.as<NSMutableCharacterSet>());
  EXPECT_TRUE(copy.as<NSCharacterSet>()->characterIsMember(u'a'));
  EXPECT_FALSE(set->characterIsMember(u'a'));
  EXPECT_TRUE(NS::isEqual(copy, NSCharacterSet::characterSetWithPattern(u"[a b 😀 5-9 [:Nd:] - [0-4]]"_qs)));

  set->formIntersectionWithCharacterSet(nullptr);
  EXPECT_TRUE(set->isEmpty());
  EXPECT_FALSE(NSCharacterSet::characterSetWithPattern(u"[unclosed"_qs));
  EXPECT_TRUE(NSCharacterSet::letterCharacterSet()->isSupersetOfSet(
      NSCharacterSet::characterSetWithCharactersInString(u"éZ"_qs).get()));
}

TEST(NSCharacterSetTests, TrimSplitAndSearchByCodePoint) {
  auto ws = NSCharacterSet::whitespaceAndNewlineCharacterSet();
  EXPECT_EQ(NS::stringByTrimmingCharactersInSet(u" \t a b \n"_qs, ws.get()), u"a b"_qs);
  EXPECT_EQ(NS::stringByTrimmingCharactersInSet(u" \n "_qs, ws.get()), u""_qs);
  EXPECT_TRUE(NS::stringByTrimmingCharactersInSet(QString(), ws.get()).isNull());

  auto emoji = NSCharacterSet::characterSetWithCharactersInString(u"😀"_qs);
  EXPECT_EQ(NS::stringByTrimmingCharactersInSet(u"😀x😀"_qs, emoji.get()), u"x"_qs);
  EXPECT_EQ(NS::componentsSeparatedByCharactersInSet(u"a,b;;c"_qs, NSCharacterSet::characterSetWithCharactersInString(u",;"_qs).get()),
            (QStringList{u"a"_qs, u"b"_qs, u""_qs, u"c"_qs}));
  EXPECT_EQ(NS::rangeOfCharacterFromSet(u"ab😀c😀"_qs, emoji.get()), NSMakeRange(2, 2));
  EXPECT_EQ(NS::rangeOfCharacterFromSet(u"ab😀c😀"_qs, emoji.get(), true), NSMakeRange(5, 2));
  EXPECT_EQ(NS::rangeOfCharacterFromSet(u"abc"_qs, emoji.get()).location, uint64_t(NSNotFound));
}

TEST(NSCharacterSetTests, PercentEncodingRoundTripsAndRefusesBadText) {
  auto query = NSCharacterSet::URLQueryAllowedCharacterSet();
  EXPECT_EQ(NS::stringByAddingPercentEncodingWithAllowedCharacters(u"a b&c=é#😀"_qs, query.get()),
            u"a%20b&c=%C3%A9%23%F0%9F%98%80"_qs);
  EXPECT_EQ(NS::stringByRemovingPercentEncoding(u"a%20b&c=%C3%A9%23%F0%9F%98%80"_qs), u"a b&c=é#😀"_qs);
  EXPECT_EQ(NS::stringByRemovingPercentEncoding(u""_qs), u""_qs);

  struct Bad {
    const char* name;
    QString text;
  };
  const Bad bad[] = {{"percent at the end", u"abc%"_qs},
                     {"one hex digit", u"%4"_qs},
                     {"no hex digits", u"%zz"_qs},
                     {"bytes that are not UTF-8", u"%C3%28"_qs},
                     {"lone continuation byte", u"%80"_qs}};
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    EXPECT_TRUE(NS::stringByRemovingPercentEncoding(b.text).isNull());
  }
  const QString loneSurrogate = QString(QChar(0xD800)) + u"x"_qs;
  EXPECT_TRUE(NS::stringByAddingPercentEncodingWithAllowedCharacters(loneSurrogate, query.get()).isNull());
}

}  // namespace
