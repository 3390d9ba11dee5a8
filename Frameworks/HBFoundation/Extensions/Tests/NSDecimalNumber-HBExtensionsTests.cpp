// NSDecimalNumber and its money extensions: parsing, exact decimal arithmetic, rounding to
// cents with halves away from zero, and the not-a-number value.
#include "HBFoundation/Platform/Foundation/NSDecimalNumber.h"

#include <gtest/gtest.h>

namespace {

Ref<NSDecimalNumber> dec(const char* text) { return NSDecimalNumber::decimalNumberWithString(QString::fromUtf8(text)); }

TEST(NSDecimalNumber, ParsesDecimalTextAndRefusesTheRest) {
  struct Row {
    const char* text;
    const char* description;  // "NaN": refused
  };
  const Row rows[] = {
      {"12.50", "12.5"}, {"-0.001", "-0.001"}, {"1e3", "1000"}, {".5", "0.5"}, {"+7", "7"},
      {"", "NaN"},       {"abc", "NaN"},       {"1.2.3", "NaN"}, {" 1", "NaN"}, {"inf", "NaN"}, {"1e99999", "NaN"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(dec(row.text)->description(), QString::fromUtf8(row.description));
  }
  EXPECT_TRUE(dec("x")->isNotANumber());
  EXPECT_EQ(dec("x"), NSDecimalNumber::notANumber());
}

TEST(NSDecimalNumber, ArithmeticIsExactlyDecimal) {
  EXPECT_TRUE(NS::isEqual(dec("0.1")->decimalNumberByAdding(dec("0.2")), dec("0.3")));
  EXPECT_EQ(dec("1.10")->decimalNumberByMultiplyingBy(dec("3"))->description(), u"3.3"_qs);
  EXPECT_TRUE(dec("1")->decimalNumberByAdding(NSDecimalNumber::notANumber())->isNotANumber());
  EXPECT_EQ(dec("2.5")->compare(dec("2.50")), NSOrderedSame);
  EXPECT_EQ(dec("2.5")->compare(dec("2.51")), NSOrderedAscending);
  EXPECT_DOUBLE_EQ(dec("2.5")->doubleValue(), 2.5);
  EXPECT_TRUE(NS::isEqual(dec("2.5"), NS::box(2.5)));
}

TEST(NSDecimalNumber, CentsAndFractions) {
  struct Row {
    const char* value;
    const char* cents;
    bool hasFraction, moreThanCents;
  };
  const Row rows[] = {
      {"2.345", "2.35", true, true},     // halves away from zero
      {"-2.345", "-2.35", true, true},
      {"2.34", "2.34", true, false},
      {"2.341", "2.34", true, true},
      {"7", "7", false, false},
      {"-0.005", "-0.01", true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    Ref<NSDecimalNumber> n = dec(row.value);
    EXPECT_EQ(n->decimalNumberByRoundingToCents()->description(), QString::fromUtf8(row.cents));
    EXPECT_EQ(n->hasFraction(), row.hasFraction);
    EXPECT_EQ(n->hasMoreThanCentsFraction(), row.moreThanCents);
  }
  Ref<NSDecimalNumber> exact = dec("2.34");
  EXPECT_EQ(exact->decimalNumberByRoundingToCents(), exact);  // unchanged: the receiver itself
  Ref<NSDecimalNumber> nan = NSDecimalNumber::notANumber();
  EXPECT_FALSE(nan->hasFraction());
  EXPECT_EQ(nan->decimalNumberByRoundingToCents(), nan);
  EXPECT_EQ(nan->negatedDecimalNumber(), nan);
  EXPECT_EQ(dec("2.5")->negatedDecimalNumber()->description(), u"-2.5"_qs);
}

}  // namespace
