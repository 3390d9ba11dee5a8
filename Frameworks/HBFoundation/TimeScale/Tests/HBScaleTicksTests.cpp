// HBScaleTicks: the nice ranges of the Extended Wilkinson search, that ticks stay inside the
// data, the enumeration's last-tick snapping, and degenerate input that must end quietly.
#include "HBFoundation/TimeScale/HBScaleTicks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

std::vector<double> ticksOf(const HBTickRange& range) {
  std::vector<double> ticks;
  HBScaleTicks::enumerateTicksWithRangeUsingBlock(range, [&](double tick, bool&) { ticks.push_back(tick); });
  return ticks;
}

struct NiceRow {
  const char* name;
  double minimum, maximum;
  uint32_t count;
  HBTickRange expected;
};

TEST(HBScaleTicks, ExtendedWilkinsonChoosesTheBestScoringNiceRange) {
  const NiceRow rows[] = {
      {"quarters of a hundred", 0, 100, 5, {0, 100, 25}},
      {"2.5 beats 2 for ten", 0, 10, 5, {0, 10, 2.5}},
      {"inside fractional bounds", 0.3, 9.7, 4, {1, 9, 2}},
      {"offset range", 5, 17, 5, {6, 16, 2}},
      {"ticks through zero win simplicity", -3.5, 7.2, 5, {-3, 6, 3}},
  };
  for (const NiceRow& row : rows) {
    SCOPED_TRACE(row.name);
    const HBTickRange range = HBScaleTicks::niceRangeForMinimumMaximumDesiredCountAlgorithm(
        row.minimum, row.maximum, row.count, HBScaleTicksAlgorithmExtendedWilkinson);
    EXPECT_DOUBLE_EQ(range.minimum, row.expected.minimum);
    EXPECT_DOUBLE_EQ(range.maximum, row.expected.maximum);
    EXPECT_DOUBLE_EQ(range.step, row.expected.step);
  }
}

// Every range must end quickly; ordinary ones keep their ticks inside the data, degenerate
// ones give the zero range.
TEST(HBScaleTicks, TicksStayInsideTheDataAndDegenerateInputGivesNoRange) {
  struct Row {
    const char* name;
    double minimum, maximum;
    uint32_t count;
    bool expectsRange;
  };
  const Row rows[] = {
      {"small fraction", 0.0012, 0.0047, 6, true},
      {"negative only", -980, -13, 5, true},
      {"far from zero, narrow", 1e15, 1e15 + 3, 4, true},
      {"huge", 0, 1e300, 5, true},
      {"huge both signs", -1e307, 1e307, 7, true},
      {"tiny", 1e-300, 3e-300, 5, true},
      {"many ticks", 0, 1, 40, true},
      {"zero width", 5, 5, 5, false},
      {"reversed", 10, 0, 5, false},
      {"NaN minimum", kNaN, 10, 5, false},
      {"NaN maximum", 0, kNaN, 5, false},
      {"infinite", 0, kInfinity, 5, false},
      {"overflowing width", -1.5e308, 1.5e308, 5, false},
      {"count 1", 0, 10, 1, false},
      {"count 0", 0, 10, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const HBTickRange range = HBScaleTicks::niceRangeForMinimumMaximumDesiredCountAlgorithm(
        row.minimum, row.maximum, row.count, HBScaleTicksAlgorithmExtendedWilkinson);
    if (!row.expectsRange) {
      EXPECT_TRUE(range.isZero());
      EXPECT_TRUE(ticksOf(range).empty());
      continue;
    }
    ASSERT_FALSE(range.isZero());
    EXPECT_GT(range.step, 0);
    const std::vector<double> ticks = ticksOf(range);
    ASSERT_GE(ticks.size(), 2u);
    for (double tick : ticks) {
      EXPECT_GE(tick, row.minimum);
      EXPECT_LE(tick, row.maximum);
    }
  }
}

TEST(HBScaleTicks, EqualStepsPutTicksOnMultiplesOfTheStep) {
  const HBTickRange range = HBScaleTicks::niceRangeForMinimumMaximumDesiredCountAlgorithm(
      1, 11, 4, HBScaleTicksAlgorithmEqualSteps);
  EXPECT_DOUBLE_EQ(range.step, 2.5);
  EXPECT_DOUBLE_EQ(range.minimum, 2.5);
  EXPECT_DOUBLE_EQ(range.maximum, 10);
  EXPECT_TRUE(HBScaleTicks::niceRangeForMinimumMaximumDesiredCountAlgorithm(3, 3, 4, HBScaleTicksAlgorithmEqualSteps)
                  .isZero());
  EXPECT_TRUE(HBScaleTicks::niceRangeForMinimumMaximumDesiredCountAlgorithm(0, 10, 0, HBScaleTicksAlgorithmEqualSteps)
                  .isZero());
  EXPECT_TRUE(HBScaleTicks::niceRangeForMinimumMaximumDesiredCountAlgorithm(0, 10, 5, 7).isZero());
}

TEST(HBScaleTicks, EnumerationEndsOnTheMaximumOrTheLastWholeStep) {
  struct Row {
    const char* name;
    double a, b, step;
    std::vector<double> expected;
  };
  const Row rows[] = {
      {"ends on the maximum", 0, 10, 2, {0, 2, 4, 6, 8, 10}},
      {"maximum between steps", 0, 9, 2, {0, 2, 4, 6, 8}},
      {"equal bounds", 4, 4, 1, {}},
      {"downwards", 3, 0, -1, {3, 2, 1, 0}},
      {"zero step", 0, 10, 0, {}},
      {"step of the wrong sign", 0, 10, -1, {}},
      {"NaN step", 0, 10, kNaN, {}},
      {"NaN bound", kNaN, 10, 1, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<double> ticks;
    HBScaleTicks::enumerateTicksBetweenMinimumMaximumWithStepUsingBlock(
        row.a, row.b, row.step, [&](double tick, bool&) { ticks.push_back(tick); });
    EXPECT_EQ(ticks, row.expected);
  }
}

// 0.1 added 30 times is 3.0000000000000013, not 3: the last tick must still be exactly 3.
TEST(HBScaleTicks, LastTickSnapsToTheMaximumDespiteAccumulatedRounding) {
  std::vector<double> ticks;
  HBScaleTicks::enumerateTicksBetweenMinimumMaximumWithStepUsingBlock(0, 3, 0.1,
                                                                      [&](double tick, bool&) { ticks.push_back(tick); });
  ASSERT_EQ(ticks.size(), 31u);
  EXPECT_EQ(ticks.back(), 3.0);
}

TEST(HBScaleTicks, StopEndsTheEnumerationAtOnce) {
  std::vector<double> ticks;
  HBScaleTicks::enumerateNiceTicksForMinimumMaximumDesiredCountAlgorithmUsingBlock(
      0, 100, 5, HBScaleTicksAlgorithmExtendedWilkinson, [&](double tick, bool& stop) {
        ticks.push_back(tick);
        stop = tick >= 25;
      });
  EXPECT_EQ(ticks, (std::vector<double>{0, 25}));
}

}  // namespace
