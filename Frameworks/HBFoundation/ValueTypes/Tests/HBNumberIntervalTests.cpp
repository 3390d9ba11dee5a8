// HBNumberInterval: containment at open, closed and missing ends, and equality.
#include "HBFoundation/ValueTypes/HBNumberInterval.h"

#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

Ref<HBNumberInterval> interval(const Ref<NSNumber>& start, bool startInclusive, const Ref<NSNumber>& end,
                               bool endInclusive) {
  return HBNumberInterval::alloc()->initWithStartNumberInclusiveEndNumberInclusive(start, startInclusive, end, endInclusive);
}

Ref<NSNumber> n(double value) { return NSNumber::numberWithDouble(value); }

TEST(HBNumberInterval, ContainsByItsEnds) {
  struct Row {
    const char* name;
    Ref<HBNumberInterval> interval;
    double number;
    bool contained;
  };
  const Ref<HBNumberInterval> halfOpen = interval(NSNumber::numberWithLongLong(0), true, NSNumber::numberWithLongLong(10), false);
  const Row rows[] = {
      {"StartIncluded", halfOpen, 0, true},
      {"JustBelowEnd", halfOpen, 9.999, true},
      {"EndExcluded", halfOpen, 10, false},
      {"BelowStart", halfOpen, -0.001, false},
      {"EndIncluded", interval(n(0), true, n(10), true), 10, true},
      {"StartExcluded", interval(n(0), false, n(10), true), 0, false},
      {"NoLowerEnd", interval(nullptr, false, n(10), true), -1000, true},
      {"NoUpperEnd", interval(n(0), true, nullptr, false), 1e300, true},
      {"NoEnds", interval(nullptr, false, nullptr, false), -1e300, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.interval->containsNumber(n(row.number)), row.contained);
  }
  EXPECT_TRUE(halfOpen->containsNumber(NSNumber::numberWithLongLong(5)));
}

TEST(HBNumberInterval, EqualityNeedsEndsAndFlags) {
  const Ref<HBNumberInterval> a = interval(n(0), true, n(10), false);
  EXPECT_TRUE(NS::isEqual(a, interval(NSNumber::numberWithLongLong(0), true, NSNumber::numberWithLongLong(10), false)));
  EXPECT_EQ(a->hash(), interval(n(0), true, n(10), false)->hash());
  EXPECT_FALSE(NS::isEqual(a, interval(n(0), true, n(10), true)));
  EXPECT_FALSE(NS::isEqual(a, interval(n(0), false, n(10), false)));
  EXPECT_FALSE(NS::isEqual(a, interval(nullptr, true, n(10), false)));
  EXPECT_TRUE(NS::isEqual(interval(nullptr, false, nullptr, false), interval(nullptr, false, nullptr, false)));
  EXPECT_FALSE(a->isEqualToInterval(nullptr));
  EXPECT_EQ(a->description(), u"[0, 10)"_qs);
}

}  // namespace
