// NSAttributedString: runs joined and checked, equality that ignores how runs were given,
// lookups of attributes by index.
#include "HBFoundation/Platform/Foundation/NSAttributedString.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

Ref<NSDictionary> bold() { return NSDictionary::of({{Id(u"bold"_qs), NSNumber::yes()}}); }

TEST(NSAttributedString, PlainTextsEqualWhateverFormTheirMissingAttributesTook) {
  const Ref<NSAttributedString> plain = NSAttributedString::alloc()->initWithString(u"abc"_qs);
  const Ref<NSAttributedString> emptyAttributes =
      NSAttributedString::alloc()->initWithStringAttributes(u"abc"_qs, NSDictionary::dictionary());
  const Ref<NSAttributedString> splitRuns = NSAttributedString::alloc()->initWithStringRuns(
      u"abc"_qs, {{NSRange{0, 1}, nullptr}, {NSRange{1, 2}, NSDictionary::dictionary()}});
  EXPECT_TRUE(plain->isEqual(emptyAttributes.get()));
  EXPECT_TRUE(plain->isEqual(splitRuns.get()));
  EXPECT_EQ(plain->hash(), splitRuns->hash());
  EXPECT_FALSE(plain->hasAttributes());
  EXPECT_EQ(splitRuns->runs().size(), 1u);  // neighbours with equal attributes are joined
  EXPECT_EQ(plain->description(), u"abc{\n}"_qs);
  EXPECT_FALSE(plain->isEqual(NSString::stringWithString(u"abc"_qs).get()));
  EXPECT_EQ(plain->copy().get(), plain.get());

  const Ref<NSAttributedString> none = NSAttributedString::alloc()->initWithString(QString());
  EXPECT_EQ(none->length(), 0u);
  EXPECT_FALSE(none->string().isNull());
}

TEST(NSAttributedString, AttributesByIndexAndRun) {
  const Ref<NSAttributedString> text = NSAttributedString::alloc()->initWithStringRuns(
      u"abcd"_qs, {{NSRange{0, 1}, nullptr}, {NSRange{1, 2}, bold()}, {NSRange{3, 1}, nullptr}});
  EXPECT_TRUE(text->hasAttributes());
  NSRange range{};
  EXPECT_FALSE(text->attributesAtIndexEffectiveRange(0, &range));
  EXPECT_EQ(range, (NSRange{0, 1}));
  EXPECT_TRUE(NS::isEqual(text->attributesAtIndexEffectiveRange(2, &range), bold()));
  EXPECT_EQ(range, (NSRange{1, 2}));
  EXPECT_FALSE(text->isEqual(NSAttributedString::alloc()->initWithString(u"abcd"_qs).get()));
  EXPECT_THROW(text->attributesAtIndexEffectiveRange(4, nullptr), HB::ExceptionBox);
}

TEST(NSAttributedString, RunsThatLeaveGapsOrOverrunAreRefused) {
  EXPECT_THROW(NSAttributedString::alloc()->initWithStringRuns(u"abc"_qs, {{NSRange{1, 2}, nullptr}}),
               HB::ExceptionBox);
  EXPECT_THROW(NSAttributedString::alloc()->initWithStringRuns(u"abc"_qs, {{NSRange{0, 2}, nullptr}}),
               HB::ExceptionBox);
  EXPECT_THROW(NSAttributedString::alloc()->initWithStringRuns(u"abc"_qs, {{NSRange{0, 4}, nullptr}}),
               HB::ExceptionBox);
}

}  // namespace
