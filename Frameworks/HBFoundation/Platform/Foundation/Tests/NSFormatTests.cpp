// NSFormat: conversions, flags, widths, precisions, positions and argument mismatches.
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"

#include <gtest/gtest.h>

namespace {

TEST(NSFormat, RendersLikeThePlatform) {
  struct Row {
    const char* name;
    QString result;
    const char* expected;
  };
  const Ref<NSNumber> seven = NSNumber::numberWithInt(7);
  const Row rows[] = {
      {"object", NS::stringWithFormat(u"%@!"_qs, seven), "7!"},
      {"nil object", NS::stringWithFormat(u"[%@]"_qs, Id()), "[(null)]"},
      {"string arg", NS::stringWithFormat(u"%@ %@"_qs, u"ä"_qs, QString()), "ä "},
      {"zero-padded precision", NS::stringWithFormat(u"%.04li-%.02li"_qs, 7, 3), "0007-03"},
      {"width and left", NS::stringWithFormat(u"|%5d|%-5d|"_qs, 42, 42), "|   42|42   |"},
      {"object width", NS::stringWithFormat(u"|%-4@|%4@|"_qs, u"ab"_qs, u"ab"_qs), "|ab  |  ab|"},
      {"star width", NS::stringWithFormat(u"|%*d|"_qs, 4, 1), "|   1|"},
      {"unsigned wraps at int width", NS::stringWithFormat(u"%u %lu"_qs, -1, uint64_t(5)), "4294967295 5"},
      {"64-bit signed", NS::stringWithFormat(u"%lld"_qs, INT64_MIN), "-9223372036854775808"},
      {"hex and octal", NS::stringWithFormat(u"%x %X %#o"_qs, 255, 255, 8), "ff FF 010"},
      {"doubles", NS::stringWithFormat(u"%.2f %e %g"_qs, 2.345, 1500.0, 0.0001), "2.35 1.500000e+03 0.0001"},
      {"c string", NS::stringWithFormat(u"%s/%.2s"_qs, "abc", "xyz"), "abc/xy"},
      {"char", NS::stringWithFormat(u"%c%C"_qs, 'a', 0x263A), "a☺"},
      {"percent", NS::stringWithFormat(u"100%%"_qs), "100%"},
      {"positional", NS::stringWithFormat(u"%2$@ %1$@"_qs, u"a"_qs, u"b"_qs), "b a"},
      {"bool as int", NS::stringWithFormat(u"%d"_qs, true), "1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.result, QString::fromUtf8(row.expected));
  }
  EXPECT_TRUE(NS::stringWithFormat(u"%p"_qs, seven.get()).startsWith(u"0x"_qs));
  EXPECT_TRUE(NS::stringWithFormat(QString()).isNull());
}

TEST(NSFormat, MismatchesAndMissingArgumentsRaise) {
  EXPECT_THROW(NS::stringWithFormat(u"%d"_qs, u"text"_qs), HB::ExceptionBox);
  EXPECT_THROW(NS::stringWithFormat(u"%@ %@"_qs, u"one"_qs), HB::ExceptionBox);
  EXPECT_THROW(NS::stringWithFormat(u"%f"_qs, 3), HB::ExceptionBox);
  EXPECT_THROW(NS::stringWithFormat(u"%k"_qs, 3), HB::ExceptionBox);
  EXPECT_THROW(NS::stringWithFormat(u"50%"_qs), HB::ExceptionBox);
}

TEST(NSFormat, AssertRaisesWithPlaceAndHonoursTheHandler) {
  try {
    HBAssert(1 + 1 == 3, "arithmetic failed for %@", u"two"_qs);
    FAIL() << "no exception";
  } catch (const HB::ExceptionBox& e) {
    EXPECT_EQ(e.name(), NSInternalInconsistencyException);
    EXPECT_TRUE(e.reason().startsWith(u"arithmetic failed for two"_qs));
    EXPECT_TRUE(e.reason().contains(u"NSFormatTests.cpp:"_qs));
  }
  EXPECT_NO_THROW(HBAssert(true, "never"));
}

}  // namespace
