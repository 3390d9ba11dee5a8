// NSNumber: equality, hash and order across kinds, conversions, the text of doubles and
// boxing.
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

namespace {

TEST(NSNumber, EqualityHashAndOrderAgreeAcrossKinds) {
  struct Row {
    const char* name;
    Ref<NSNumber> a, b;
    int order;
  };
  const Row rows[] = {
      {"YES == 1", NSNumber::yes(), NSNumber::numberWithInt(1), 0},
      {"1 == 1.0", NSNumber::numberWithInt(1), NSNumber::numberWithDouble(1.0), 0},
      {"NO == 0.0", NSNumber::no(), NSNumber::numberWithDouble(0.0), 0},
      {"unsigned 7 == signed 7", NSNumber::numberWithUnsignedLongLong(7), NSNumber::numberWithLongLong(7), 0},
      {"2 < 2.5", NSNumber::numberWithInt(2), NSNumber::numberWithDouble(2.5), -1},
      {"-1 < UINT64_MAX", NSNumber::numberWithInt(-1), NSNumber::numberWithUnsignedLongLong(UINT64_MAX), -1},
      {"2^63 > INT64_MAX", NSNumber::numberWithUnsignedLongLong(uint64_t(1) << 63),
       NSNumber::numberWithLongLong(INT64_MAX), 1},
      {"2^53+1 > 2^53 as double", NSNumber::numberWithLongLong((int64_t(1) << 53) + 1),
       NSNumber::numberWithDouble(9007199254740992.0), 1},
      {"NaN == NaN", NSNumber::numberWithDouble(NAN), NSNumber::numberWithDouble(NAN), 0},
      // NaN orders above the negative numbers and below zero and the positive ones.
      {"-1 < NaN", NSNumber::numberWithInt(-1), NSNumber::numberWithDouble(NAN), -1},
      {"-infinity < NaN", NSNumber::numberWithDouble(-INFINITY), NSNumber::numberWithDouble(NAN), -1},
      {"NaN < 0", NSNumber::numberWithDouble(NAN), NSNumber::numberWithInt(0), -1},
      {"NaN < -0.0", NSNumber::numberWithDouble(NAN), NSNumber::numberWithDouble(-0.0), -1},
      {"NaN < 0.5", NSNumber::numberWithDouble(NAN), NSNumber::numberWithDouble(0.5), -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.a->compare(row.b), row.order);
    EXPECT_EQ(row.b->compare(row.a), -row.order);
    EXPECT_EQ(row.a->isEqual(row.b.get()), row.order == 0);
    if (row.order == 0) EXPECT_EQ(row.a->hash(), row.b->hash());
  }
  EXPECT_FALSE(NSNumber::numberWithInt(1)->isEqual(NSString::stringWithString(u"1"_qs).get()));
}

TEST(NSNumber, OrderWithNaNIsAStrictWeakOrder) {
  const Ref<NSNumber> values[] = {
      NSNumber::numberWithDouble(NAN),   NSNumber::numberWithDouble(-INFINITY), NSNumber::numberWithInt(-2),
      NSNumber::numberWithDouble(-0.5),  NSNumber::numberWithDouble(-0.0),      NSNumber::numberWithInt(0),
      NSNumber::numberWithDouble(NAN),   NSNumber::numberWithUnsignedLongLong(UINT64_MAX),
      NSNumber::numberWithDouble(0.25),  NSNumber::yes(),                       NSNumber::numberWithDouble(INFINITY),
  };
  const auto less = [](const Ref<NSNumber>& a, const Ref<NSNumber>& b) { return a->compare(b) == NSOrderedAscending; };
  for (const Ref<NSNumber>& a : values) {
    EXPECT_EQ(a->compare(a), NSOrderedSame) << a->description().toStdString();
    for (const Ref<NSNumber>& b : values) {
      EXPECT_EQ(a->compare(b), -b->compare(a)) << a->description().toStdString() << " " << b->description().toStdString();
      for (const Ref<NSNumber>& c : values) {
        if (less(a, b) && less(b, c)) {
          EXPECT_TRUE(less(a, c));
        }
        if (!less(a, b) && !less(b, a) && !less(b, c) && !less(c, b)) {
          EXPECT_EQ(a->compare(c), NSOrderedSame);
        }
      }
    }
  }
  std::vector<Ref<NSNumber>> sorted(std::begin(values), std::end(values));
  std::sort(sorted.begin(), sorted.end(), less);
  QStringList texts;
  for (const Ref<NSNumber>& n : sorted) texts << n->description();
  EXPECT_EQ(texts.join(u' '), u"-inf -2 -0.5 nan nan -0 0 0.25 1 18446744073709551615 inf"_qs);
}

TEST(NSNumber, DoublesAreDescribedWithSixteenDigitsAndStoredInTheShortestExactText) {
  struct Row {
    double value;
    const char* described;  // "%0.16g", as the platform describes a double
    const char* stored;     // the shortest text that reads back to the same double
  };
  const Row rows[] = {
      {0.1, "0.1", "0.1"},
      {-0.99, "-0.99", "-0.99"},
      {1.0 / 3, "0.3333333333333333", "0.3333333333333333"},
      {std::numbers::pi, "3.141592653589793", "3.141592653589793"},
      {0.1 + 0.2, "0.3", "0.30000000000000004"},
      {2.5, "2.5", "2.5"},
      {1e100, "1e+100", "1e+100"},
      {1e-5, "1e-05", "1e-05"},
      {123456789012345678.0, "1.234567890123457e+17", "123456789012345680"},  // the shorter of both notations
      {-0.0, "-0", "-0"},
      {NAN, "nan", "nan"},
      {-INFINITY, "-inf", "-inf"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.described);
    const Ref<NSNumber> number = NSNumber::numberWithDouble(row.value);
    EXPECT_EQ(number->description(), QLatin1String(row.described));
    EXPECT_EQ(number->stringValue(), QLatin1String(row.described));
    EXPECT_EQ(NS::stringWithFormat(u"%@"_qs, number), QLatin1String(row.described));
    const QString stored = HB::detail::roundTripDoubleText(row.value);
    EXPECT_EQ(stored, QLatin1String(row.stored));
    const double back = NS::doubleValue(stored);
    if (std::isnan(row.value)) {
      EXPECT_TRUE(std::isnan(back));
    } else {
      EXPECT_EQ(std::memcmp(&back, &row.value, sizeof back), 0) << back;  // every bit, the sign of zero too
    }
  }
  EXPECT_EQ(NSArray::of({NS::box(0.1), NS::box(-0.99)})->componentsJoinedByString(u", "_qs), u"0.1, -0.99"_qs);
}

TEST(NSNumber, ConversionsClampInsteadOfOverflowing) {
  EXPECT_EQ(NSNumber::numberWithDouble(1e30)->longLongValue(), INT64_MAX);
  EXPECT_EQ(NSNumber::numberWithDouble(-1e30)->longLongValue(), INT64_MIN);
  EXPECT_EQ(NSNumber::numberWithDouble(NAN)->longLongValue(), 0);
  EXPECT_EQ(NSNumber::numberWithDouble(2.9)->intValue(), 2);
  EXPECT_TRUE(NSNumber::numberWithDouble(0.1)->boolValue());
  EXPECT_STREQ(NSNumber::numberWithBool(true)->objCType(), "c");
  EXPECT_STREQ(NSNumber::numberWithDouble(1)->objCType(), "d");
  EXPECT_EQ(NSNumber::numberWithDouble(2.5)->description(), u"2.5"_qs);
  EXPECT_EQ(NSNumber::numberWithUnsignedLongLong(UINT64_MAX)->description(), u"18446744073709551615"_qs);
}

TEST(NSNumber, SmallValuesAreSharedAndBoxingRoundTrips) {
  EXPECT_EQ(NSNumber::numberWithInt(255), NSNumber::numberWithInt(255));
  EXPECT_EQ(NSNumber::numberWithInt(-1), NSNumber::numberWithLongLong(-1));
  EXPECT_NE(NSNumber::numberWithInt(256), NSNumber::numberWithInt(256));
  EXPECT_EQ(NS::box(true), Id(NSNumber::yes()));
  EXPECT_EQ(NS::unbox<int32_t>(NS::box(-5)), -5);
  EXPECT_EQ(NS::unbox<double>(NS::box(3)), 3.0);
  EXPECT_EQ(NS::unbox<QString>(NS::box(u"x"_qs)), u"x"_qs);
  EXPECT_TRUE(NS::unbox<QString>(Id()).isNull());
  EXPECT_FALSE(NS::box(QString()));
}

}  // namespace
