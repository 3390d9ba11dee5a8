// NSNumber: equality, hash and order across kinds, conversions and boxing.
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
