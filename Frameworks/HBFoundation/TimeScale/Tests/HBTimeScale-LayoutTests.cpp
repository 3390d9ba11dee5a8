// HBTimeScale(Layout): grouped updates and their notifications, scale limits and zoom, unit
// switching with trial copies, fitting to a given total width and label cell widths.
#include "HBFoundation/TimeScale/HBTimeScale.h"

#include "HBFoundation/Logging/HBLog.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TimeScale/HBTimeScaleClusterConfiguration.h"
#include "HBFoundation/TimeScale/HBTimeScaleParameters.h"
#include "HBFoundation/TimeScale/HBTimeScaleTier.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnit.h"
#include "HBFoundation/TimeScale/OVTrialTimeScale.h"
#include "HBFoundation/TimeScale/OVTrialTimeScaleTier.h"
#include "HBFoundation/ValueTypes/HBDurationUnit.h"
#include "HBFoundation/ValueTypes/HBLocality.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

constexpr double kMinute = 60, kHour = 3600, kDay = 86400, kWeek = 604800;
constexpr double kYear = 31557600;
constexpr double kLabelWidth = 30;

// Answers a fixed label width per unit (30 points unless set), optional given margins, and
// counts how often it measured labels.
class LayoutTestDelegate : public NSObject, virtual public HBTimeScaleDelegate {
  HB_OBJECT(LayoutTestDelegate, NSObject)
public:
  double timeScaleWidthFromMaximumWidthStringsForTier(const Ref<HBTimeScale>&, const Ref<NSArray>&,
                                                      const Ref<HBTimeScaleTier>& tier) override {
    ++measurements_;
    const auto found = widths_.find(tier->unit()->durationUnit());
    return found == widths_.end() ? kLabelWidth : found->second;
  }
  void updateGivenMarginsOfTimeScale(const Ref<HBTimeScale>& timeScale) override {
    timeScale->setGivenStartMargin(givenStartMargin_);
    timeScale->setGivenEndMargin(givenEndMargin_);
  }

  std::map<int32_t, double> widths_;
  double givenStartMargin_ = 0, givenEndMargin_ = 0;
  int measurements_ = 0;

protected:
  LayoutTestDelegate() = default;
};
HB_IMPLEMENT_CLASS(LayoutTestDelegate, NSObject) {
  b.adopts(HBTimeScaleDelegate::protocolObject());
  HB_MARKER(b, "timeScale:widthFromMaximumWidthStrings:forTier:");
  HB_MARKER(b, "updateGivenMarginsOfTimeScale:");
}

// Counts the will- and did-change notifications of "pointsPerSecond".
class CountingTimeScale : public HBTimeScale {
  HB_OBJECT(CountingTimeScale, HBTimeScale)
public:
  void willChangeValueForKey(const QString& key) override {
    if (key == u"pointsPerSecond"_qs) ++willChanges_;
    super::willChangeValueForKey(key);
  }
  void didChangeValueForKey(const QString& key) override {
    if (key == u"pointsPerSecond"_qs) ++didChanges_;
    super::didChangeValueForKey(key);
  }
  int willChanges_ = 0, didChanges_ = 0;

protected:
  CountingTimeScale() = default;
};
HB_IMPLEMENT_CLASS(CountingTimeScale, HBTimeScale) {}

Ref<NSDate> dayDate(double days) { return NSDate::dateWithTimeIntervalSinceReferenceDate(days * kDay); }

class HBTimeScaleLayout : public testing::Test {
protected:
  void SetUp() override {
    delegate_ = LayoutTestDelegate::alloc()->init().as<LayoutTestDelegate>();
    timeScale_ = CountingTimeScale::alloc()
                     ->initWithParametersLocality(nullptr, HBLocality::alloc()->init())
                     .as<CountingTimeScale>();
    timeScale_->setDelegate(delegate_);
    timeScale_->setTimeRangeFromTo(dayDate(0), dayDate(60));
    timeScale_->timeMap();  // no mapping delegate: wall-clock seconds, factor 1
  }
  void TearDown() override { timeScale_->dispose(); }

  // Replaces the tiers by ones of these duration units, without a layout of their own.
  void setTierUnits(const std::vector<int32_t>& durationUnits) {
    timeScale_->groupLayoutWithOptionsChanges(0, [&] {
      while (NS::count(timeScale_->HBTimeScaleBase::tiers()) > 0) {
        timeScale_->removeTier(timeScale_->HBTimeScaleBase::tiers()->lastObject().as<HBTimeScaleTier>());
      }
      for (const int32_t durationUnit : durationUnits) timeScale_->addTierWithUnitStyle(unit(durationUnit), nullptr);
    });
  }
  Ref<HBTimeScaleUnit> unit(int32_t durationUnit) {
    return timeScale_->parameters()->unitForDurationUnit(durationUnit);
  }
  Ref<HBTimeScaleTier> tier(uint64_t index) { return timeScale_->tiers()->objectAtIndex(index).as<HBTimeScaleTier>(); }
  std::vector<int32_t> tierUnits() {
    std::vector<int32_t> units;
    for (const Id& object : *timeScale_->tiers()) units.push_back(object.as<HBTimeScaleTier>()->unit()->durationUnit());
    return units;
  }
  static std::vector<int32_t> unitsOf(const Ref<HBTimeScaleBase>& timeScale) {
    std::vector<int32_t> units;
    for (const Id& object : *timeScale->tiers()) {
      units.push_back(object.as<HBTimeScaleTierBase>()->unit()->durationUnit());
    }
    return units;
  }
  double totalWidth() {
    return (60 * kDay) * timeScale_->directScale() + timeScale_->startMargin() + timeScale_->endMargin();
  }

  Ref<LayoutTestDelegate> delegate_;
  Ref<CountingTimeScale> timeScale_;
};

TEST_F(HBTimeScaleLayout, NestedScaleChangesSendOneWillAndOneDidChange) {
  setTierUnits({HBDurationUnitDay, HBDurationUnitWeek, HBDurationUnitMonth});
  timeScale_->setScale(kLabelWidth / kDay);
  const int willBefore = timeScale_->willChanges_, didBefore = timeScale_->didChanges_;
  timeScale_->groupLayoutWithOptionsChanges(0, [&] {
    timeScale_->setScale(2 * kLabelWidth / kDay);
    EXPECT_EQ(timeScale_->willChanges_, willBefore + 1);
    timeScale_->groupLayoutWithOptionsChanges(HBTimeScaleLayoutValidateClusterSizes, [&] {
      timeScale_->setScale(3 * kLabelWidth / kDay);
      timeScale_->setScale(4 * kLabelWidth / kDay);
    });
    EXPECT_EQ(timeScale_->didChanges_, didBefore);  // the inner end is not the end of the update
  });
  EXPECT_EQ(timeScale_->willChanges_, willBefore + 1);
  EXPECT_EQ(timeScale_->didChanges_, didBefore + 1);
  EXPECT_DOUBLE_EQ(timeScale_->directScale(), 4 * kLabelWidth / kDay);
  EXPECT_FALSE(timeScale_->inLayoutUpdate());
}

// Days, weeks and months with 30-point labels: clusters of 1, 2 and 7 days need 30, 15 and
// 30/7 points per day. The initial scale lies a tenth of the way from the minimum towards the
// next smaller clusters, or, at clusters of 1, towards the next finer units (hours, days,
// weeks, which reach down to 30 points per 12 hours).
TEST_F(HBTimeScaleLayout, ScaleZeroBecomesTheInitialScale) {
  struct Row {
    const char* name;
    int64_t clusterSize;  // of days when the scale becomes 0
    double expectedScale;
  };
  const double perDay = 1 / kDay;
  const Row rows[] = {
      {"TowardsFinerUnits", 1, 30 * perDay + (kLabelWidth / (12 * kHour) - 30 * perDay) * 0.1},
      {"TowardsSmallerClusters", 2, 15 * perDay + (30 - 15) * perDay * 0.1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    setTierUnits({HBDurationUnitDay, HBDurationUnitWeek, HBDurationUnitMonth});
    timeScale_->groupLayoutWithOptionsChanges(0, [&] {
      tier(0)->setClusterSize(row.clusterSize);
      timeScale_->setScale(0);
    });
    EXPECT_DOUBLE_EQ(timeScale_->directScale(), row.expectedScale);
    EXPECT_EQ(tierUnits(), (std::vector<int32_t>{HBDurationUnitDay, HBDurationUnitWeek, HBDurationUnitMonth}));
    EXPECT_EQ(tier(0)->clusterSize(), row.clusterSize);  // validated: the largest clusters that fit
    EXPECT_EQ(tier(1)->clusterSize(), 1);
  }
}

// The label width of days doubles inside an update; the scale starts at 1.5 times the minimum.
TEST_F(HBTimeScaleLayout, KeepsTheScaleRatioOnlyWhenAsked) {
  struct Row {
    const char* name;
    uint32_t options;
    double expectedScale;  // in units of the old minimum 30/day
  };
  const Row rows[] = {
      {"KeepRatioWhenMinimumGrows", HBTimeScaleLayoutKeepScaleRatioWhenMinimumGrows, 3},
      // the minimum grew, so the ratio is not kept; 2 is the strict minimum now
      {"KeepRatioWhenMinimumShrinks", HBTimeScaleLayoutKeepScaleRatioWhenMinimumShrinks, 2},
      {"NoOption", 0, 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    delegate_->widths_.clear();
    setTierUnits({HBDurationUnitDay});
    timeScale_->setScale(1.5 * kLabelWidth / kDay);
    ASSERT_EQ(tier(0)->clusterSize(), 1);
    timeScale_->groupLayoutWithOptionsChanges(row.options, [&] {
      delegate_->widths_[HBDurationUnitDay] = 2 * kLabelWidth;
      tier(0)->invalidateCellWidthForLabels();
      timeScale_->invalidateClusterConfigurations();
    });
    EXPECT_NEAR(timeScale_->directScale() / (kLabelWidth / kDay), row.expectedScale, 1e-9);
  }
}

TEST_F(HBTimeScaleLayout, ZoomInStopsAtTwiceThePreferredWidthOfTheFinestUnit) {
  setTierUnits({HBDurationUnitMinute, HBDurationUnitHour});
  timeScale_->setScale(1.5 * kLabelWidth / kMinute);
  const double maximum = 2 * kLabelWidth / kMinute;
  double reported = 0;
  ASSERT_TRUE(timeScale_->getMaximumScale(&reported));
  EXPECT_DOUBLE_EQ(reported, maximum);
  ASSERT_TRUE(timeScale_->mayZoomIn());
  for (int i = 0; i < 10 && timeScale_->mayZoomIn(); ++i) timeScale_->zoomIn();
  EXPECT_DOUBLE_EQ(timeScale_->directScale(), maximum);
  EXPECT_FALSE(timeScale_->mayZoomIn());
  EXPECT_EQ(tier(0)->clusterSize(), 1);
}

TEST_F(HBTimeScaleLayout, ZoomOutStopsAtTheLargestClusterOfTheCoarsestUnit) {
  setTierUnits({HBDurationUnitYear});
  timeScale_->setScale(kLabelWidth / kYear);
  for (int i = 0; i < 40 && timeScale_->mayZoomOut(); ++i) timeScale_->zoomOut();
  EXPECT_FALSE(timeScale_->mayZoomOut());
  EXPECT_EQ(tier(0)->clusterSize(), 10);
  EXPECT_DOUBLE_EQ(timeScale_->directScale(), kLabelWidth / (10 * kYear));
  // Once more: the end of the update raises the scale back to the strict minimum.
  timeScale_->zoomOut();
  EXPECT_DOUBLE_EQ(timeScale_->directScale(), kLabelWidth / (10 * kYear));
}

TEST_F(HBTimeScaleLayout, ZoomInSwitchesToFinerUnitsWhenTheyFit) {
  setTierUnits({HBDurationUnitDay, HBDurationUnitWeek, HBDurationUnitMonth});
  timeScale_->setScale(kLabelWidth / (12 * kHour));  // exactly the minimum of hours in clusters of 12
  timeScale_->zoomIn();
  EXPECT_EQ(tierUnits(), (std::vector<int32_t>{HBDurationUnitHour, HBDurationUnitDay, HBDurationUnitWeek}));
  EXPECT_DOUBLE_EQ(timeScale_->directScale(), 1.25 * kLabelWidth / (12 * kHour));
}

TEST_F(HBTimeScaleLayout, RepairsTheUnitOrderAfterATierUnitChanges) {
  struct Row {
    const char* name;
    int32_t newUnit;
    std::vector<int32_t> expected;
  };
  const Row rows[] = {
      {"CoarserThanTheTierAbove", HBDurationUnitQuarter,
       {HBDurationUnitDay, HBDurationUnitQuarter, HBDurationUnitQuarter}},
      {"FinerThanTheTierBelow", HBDurationUnitHour, {HBDurationUnitHour, HBDurationUnitHour, HBDurationUnitMonth}},
      {"InOrder", HBDurationUnitDay, {HBDurationUnitDay, HBDurationUnitDay, HBDurationUnitMonth}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    setTierUnits({HBDurationUnitDay, HBDurationUnitWeek, HBDurationUnitMonth});
    timeScale_->setScale(kLabelWidth / kDay);
    tier(1)->setUnit(unit(row.newUnit));
    EXPECT_EQ(tierUnits(), row.expected);
  }
}

TEST_F(HBTimeScaleLayout, CoarserUnitRespectsLockedTiers) {
  struct Row {
    const char* name;
    int lockedTier;  // -1: none
    uint32_t options;
    bool succeeds;
    std::vector<int32_t> expected;
  };
  const std::vector<int32_t> before{HBDurationUnitDay, HBDurationUnitWeek, HBDurationUnitMonth};
  const std::vector<int32_t> after{HBDurationUnitWeek, HBDurationUnitMonth, HBDurationUnitQuarter};
  const Row rows[] = {
      {"NoLock", -1, 0, true, after},
      {"TierAboveLocked", 1, 0, false, before},
      {"TierItselfLocked", 0, 0, false, before},
      {"LockIgnored", 1, HBTimeScaleLayoutIgnoreUnitLocks, true, after},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    setTierUnits(before);
    timeScale_->setScale(kLabelWidth / kDay);
    if (row.lockedTier >= 0) tier(uint64_t(row.lockedTier))->setIsUnitLocked(true);
    EXPECT_EQ(timeScale_->useCoarserUnitForTierIndexWithOptions(0, row.options), row.succeeds);
    EXPECT_EQ(tierUnits(), row.expected);
    for (uint64_t i = 0; i < 3; ++i) EXPECT_EQ(tier(i)->clusterSize(), 1) << "tier " << i;
  }
}

// The tiers below a coarsened tier get consecutive finer units under it.
TEST_F(HBTimeScaleLayout, CoarserUnitPullsTheTiersBelowAlong) {
  setTierUnits({HBDurationUnitHour, HBDurationUnitDay, HBDurationUnitMonth});
  timeScale_->setScale(kLabelWidth / kHour);
  EXPECT_TRUE(timeScale_->useCoarserUnitForTierIndexWithOptions(1, 0));
  EXPECT_EQ(tierUnits(), (std::vector<int32_t>{HBDurationUnitDay, HBDurationUnitWeek, HBDurationUnitMonth}));
}

TEST_F(HBTimeScaleLayout, FinerConfigurationKeepsTheTierUnitsDense) {
  struct Row {
    const char* name;
    std::vector<int32_t> units;
    int lockedTier;
    std::vector<int32_t> expected;  // empty: none offered
  };
  const Row rows[] = {
      {"DenseTiersMoveTogether", {HBDurationUnitDay, HBDurationUnitWeek}, -1, {HBDurationUnitHour, HBDurationUnitDay}},
      // days cannot go finer across the gap to months, but months can move towards days
      {"GapOfTwoUnits", {HBDurationUnitDay, HBDurationUnitMonth}, -1, {HBDurationUnitDay, HBDurationUnitWeek}},
      {"LockedTierInTheRun", {HBDurationUnitDay, HBDurationUnitWeek}, 1, {}},
      {"FinestUnit", {HBDurationUnitMinute, HBDurationUnitHour}, -1, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    setTierUnits(row.units);
    timeScale_->setScale(kLabelWidth / kDay);
    if (row.lockedTier >= 0) tier(uint64_t(row.lockedTier))->setIsUnitLocked(true);
    const Ref<OVTrialTimeScale> finer = timeScale_->nextFinerUnitConfigurationWithOptions(0).as<OVTrialTimeScale>();
    if (row.expected.empty()) {
      EXPECT_FALSE(finer);
      continue;
    }
    ASSERT_TRUE(finer);
    EXPECT_EQ(unitsOf(finer), row.expected);
    EXPECT_EQ(tierUnits(), row.units);  // the real tiers are untouched
    EXPECT_EQ(timeScale_->nextFinerUnitConfigurationWithOptions(0), Ref<HBTimeScaleBase>(finer));  // cached
    EXPECT_EQ(finer->timeScale(), Ref<HBTimeScaleBase>(timeScale_));
  }
}

// The cached trial outlives lock changes; it must not move a tier locked since.
TEST_F(HBTimeScaleLayout, CachedFinerConfigurationRespectsALaterLock) {
  setTierUnits({HBDurationUnitDay, HBDurationUnitWeek});
  timeScale_->setScale(kLabelWidth / kDay);
  ASSERT_TRUE(timeScale_->nextFinerUnitConfigurationWithOptions(0));
  tier(1)->setIsUnitLocked(true);
  EXPECT_FALSE(timeScale_->nextFinerUnitConfigurationWithOptions(0));
  EXPECT_TRUE(timeScale_->nextFinerUnitConfigurationWithOptions(HBTimeScaleLayoutIgnoreUnitLocks));
}

// A trial changes nothing observable; applying it copies units, sizes and measured widths.
TEST_F(HBTimeScaleLayout, AppliesATrialWithItsCellWidths) {
  setTierUnits({HBDurationUnitDay, HBDurationUnitWeek});
  timeScale_->setScale(kLabelWidth / kDay);
  const Ref<OVTrialTimeScale> trial = timeScale_->copyBase().as<OVTrialTimeScale>();
  ASSERT_TRUE(trial);
  const int willBefore = timeScale_->willChanges_;
  trial->updateTiersFromIndexToIndexWithStartUnit(0, 2, unit(HBDurationUnitHour));
  const double trialMinimum = trial->minimalScaleOfClusterConfigurations();
  EXPECT_EQ(tierUnits(), (std::vector<int32_t>{HBDurationUnitDay, HBDurationUnitWeek}));
  EXPECT_EQ(timeScale_->willChanges_, willBefore);

  const int measured = delegate_->measurements_;
  timeScale_->applyConfiguration(trial);
  EXPECT_EQ(tierUnits(), (std::vector<int32_t>{HBDurationUnitHour, HBDurationUnitDay}));
  EXPECT_DOUBLE_EQ(tier(0)->cellWidthForLabels(), kLabelWidth);
  EXPECT_DOUBLE_EQ(timeScale_->minimalScaleOfClusterConfigurations(), trialMinimum);
  EXPECT_EQ(delegate_->measurements_, measured);  // no label was measured again
}

TEST_F(HBTimeScaleLayout, FitsTheRangeAndMarginsIntoTheGivenWidth) {
  struct Row {
    const char* name;
    double width;
    double givenStart, givenEnd;
    double expectedWidth;  // the width fitted into
  };
  const Row rows[] = {
      {"NoMargins", 800, 0, 0, 800},
      {"GivenMargins", 800, 15, 25, 800},
      {"NarrowWidth", 300, 0, 0, 300},
      {"BelowTenPoints", 4, 0, 0, 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    setTierUnits({HBDurationUnitDay, HBDurationUnitWeek, HBDurationUnitMonth});
    timeScale_->setScale(kLabelWidth / kDay);
    delegate_->givenStartMargin_ = row.givenStart;
    delegate_->givenEndMargin_ = row.givenEnd;
    double startMargin = -1, endMargin = -1;
    const bool fitted =
        timeScale_
            ->updateLayoutForTotalWidthWithStartDateEndDateIncludeExtraMarginsOutStartMarginOutEndMarginGivenMarginsCalculator(
                row.width, dayDate(0), dayDate(60), true, &startMargin, &endMargin,
                [&](double& givenStart, double& givenEnd) {
                  givenStart = row.givenStart;
                  givenEnd = row.givenEnd;
                });
    ASSERT_TRUE(fitted);
    EXPECT_DOUBLE_EQ(startMargin, row.givenStart);
    EXPECT_DOUBLE_EQ(endMargin, row.givenEnd);
    const double total = 60 * kDay * timeScale_->directScale() + startMargin + endMargin;
    EXPECT_LE(total, row.expectedWidth);
    EXPECT_GE(total, row.expectedWidth - 1.0);
    // Every tier's labels fit their cells at the fitted scale.
    EXPECT_GE(timeScale_->directScale(), timeScale_->minimalScaleForFlavor(HBTimeScaleFlavorStrict) * (1 - 1e-12));
  }
}

// With a given total width the end of every update fits the scale; the margins in effect are
// the fitted ones.
TEST_F(HBTimeScaleLayout, GivenTotalWidthFitsAtTheEndOfTheUpdate) {
  setTierUnits({HBDurationUnitDay, HBDurationUnitWeek, HBDurationUnitMonth});
  delegate_->givenStartMargin_ = 10;
  delegate_->givenEndMargin_ = 20;
  timeScale_->setGivenTotalWidth(NSNumber::numberWithDouble(1200));
  EXPECT_LE(totalWidth(), 1200);
  EXPECT_GE(totalWidth(), 1199);
  EXPECT_DOUBLE_EQ(timeScale_->startMargin(), 10);
  EXPECT_DOUBLE_EQ(timeScale_->endMargin(), 20);
  EXPECT_TRUE(timeScale_->marginsAreValid());

  timeScale_->setTimeRangeFromTo(dayDate(0), dayDate(30));  // the end of the range change fits again
  EXPECT_NEAR(30 * kDay * timeScale_->directScale() + 30, 1200, 1.0);
}

TEST_F(HBTimeScaleLayout, EmptyRangeWithGivenWidthTakesTheStandardUnits) {
  setTierUnits({HBDurationUnitHour, HBDurationUnitDay, HBDurationUnitWeek});
  timeScale_->setScale(kLabelWidth / kHour);
  timeScale_->setTimeRangeFromTo(dayDate(5), dayDate(5));
  timeScale_->setGivenTotalWidth(NSNumber::numberWithDouble(500));
  EXPECT_EQ(tierUnits(), (std::vector<int32_t>{HBDurationUnitDay, HBDurationUnitWeek, HBDurationUnitMonth}));
  EXPECT_DOUBLE_EQ(timeScale_->directScale(), timeScale_->minimalScaleOfClusterConfigurations());
}

TEST_F(HBTimeScaleLayout, FallbackLabelWidthCountsTheWidestAlternative) {
  struct Row {
    const char* name;
    Ref<NSArray> strings;
    double hint;
    double expected;
  };
  const Row rows[] = {
      {"FixedTextAndAlternatives", NSArray::of({u"ab"_qs, NSArray::of({u"x"_qs, u"wxyz"_qs})}), 7, 42},
      {"OtherHint", NSArray::of({u"Mon"_qs}), 5, 15},
      {"EmptyList", NSArray::array(), 7, 0},
      {"NilList", nullptr, 7, 0},
      {"EmptyStrings", NSArray::of({u""_qs, NSArray::array()}), 7, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    timeScale_->setLabelCharacterWidthHint(row.hint);
    EXPECT_DOUBLE_EQ(timeScale_->fallbackWidthFromMaximumWidthStrings(row.strings), row.expected);
  }
}

}  // namespace
