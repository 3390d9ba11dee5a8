// HBTimeScaleTier: grouped change notifications, styles per unit, labels, the delegate cell
// width, and the enumerations of cells over hidden time and of units across the range.
#include "HBFoundation/TimeScale/HBTimeScaleTier.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/TimeScale/HBTimeScale.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnitStyle.h"
#include "HBFoundation/TimeScale/Tests/HBTimeMapTestSupport.h"
#include "HBFoundation/TimeScale/Tests/HBTimeScaleTestSupport.h"
#include "HBFoundation/ValueTypes/HBDurationUnit.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace HBTimeScaleTesting;
using HBTimeMapTesting::kDay;
using HBTimeMapTesting::kHour;
using HBTimeMapTesting::kWeek;

Ref<HBTimeScale> timeScaleFromTo(double start, double end) {
  const Ref<HBTimeScale> timeScale = HBTimeScale::alloc()->initWithParametersLocality(nullptr, utcLocality());
  timeScale->setTimeRangeFromTo(dateAt(start), dateAt(end));
  timeScale->setScale(0.001);
  timeScale->tiers();  // days, weeks, months
  return timeScale;
}

Ref<HBTimeScaleTier> tierAt(const Ref<HBTimeScale>& timeScale, uint64_t index) {
  return timeScale->tiers()->objectAtIndex(index).as<HBTimeScaleTier>();
}

Ref<HBTimeScaleUnit> unitOf(const Ref<HBTimeScale>& timeScale, int32_t durationUnit) {
  return timeScale->parameters()->unitForDurationUnit(durationUnit);
}

TEST(HBTimeScaleTier, UnitChangesInOneUpdateAnnounceOnceAtTheEnd) {
  const Ref<HBTimeScale> timeScale = timeScaleFromTo(0, 2 * kWeek);
  const Ref<HBTimeScaleTier> tier = tierAt(timeScale, 2);
  const Ref<HBTimeScaleTestsRecorder> recorder = HBTimeScaleTestsRecorder::alloc();
  for (const char* key : {"unit", "clusterSize", "style"}) {
    tier->addObserverForKeyPathOptionsContext(recorder.get(), QString::fromUtf8(key), NSKeyValueObservingOptionPrior,
                                              nullptr);
  }
  const Ref<HBTimeScaleUnit> quarters = unitOf(timeScale, HBDurationUnitQuarter);
  timeScale->groupLayoutWithOptionsChanges(0, [&] {
    tier->setUnit(unitOf(timeScale, HBDurationUnitYear));
    tier->setUnit(quarters);
    EXPECT_EQ(recorder->willChanges["unit"], 1);
    EXPECT_EQ(recorder->didChanges["unit"], 0);
  });
  EXPECT_EQ(recorder->willChanges["unit"], 1);
  EXPECT_EQ(recorder->didChanges["unit"], 1);
  EXPECT_EQ(recorder->didChanges["style"], 1);
  EXPECT_EQ(tier->unit(), quarters);
  EXPECT_EQ(tier->clusterSize(), quarters->defaultClusterSize());
  EXPECT_EQ(tier->style(), quarters->defaultStyleForTierIndexTierCount(2, 3));
  EXPECT_EQ(tier->pendingDidChangeNotifications(), 0u);
  for (const char* key : {"unit", "clusterSize", "style"}) {
    tier->removeObserverForKeyPath(recorder.get(), QString::fromUtf8(key));
  }
}

TEST(HBTimeScaleTier, RemembersTheStyleChosenPerUnit) {
  const Ref<HBTimeScale> timeScale = timeScaleFromTo(0, 2 * kWeek);
  const Ref<HBTimeScaleTier> tier = tierAt(timeScale, 0);
  const Ref<HBTimeScaleUnit> days = unitOf(timeScale, HBDurationUnitDay);
  const Ref<HBTimeScaleUnitStyle> dayOfMonth = days->styleWithIdentifier(u"dayOfMonth"_qs);
  tier->setStyle(dayOfMonth);
  tier->setUnit(unitOf(timeScale, HBDurationUnitHour));
  EXPECT_NE(tier->style(), dayOfMonth);
  tier->setUnit(days);
  EXPECT_EQ(tier->style(), dayOfMonth);  // restored with the unit
  EXPECT_EQ(tier->styleForUnit(days), dayOfMonth);

  tier->setStyleForUnit(nullptr, days);  // back to the default for the primary tier
  EXPECT_EQ(tier->style()->identifier().toStdString(), "weekdayLetter");
  EXPECT_EQ(tier->styleForUnit(days), days->defaultStyleForTierIndexTierCount(0, 3));
}

TEST(HBTimeScaleTier, LabelsFormatJustAfterTheStartAndKnowTheirPlace) {
  const Ref<HBTimeScale> timeScale = timeScaleFromTo(0, 2 * kDay);
  const Ref<HBTimeScaleUnit> minutes = unitOf(timeScale, HBDurationUnitMinute);
  const Ref<HBTimeScaleTier> tier =
      timeScale->addTierWithUnitStyleAtIndex(minutes, minutes->styleWithIdentifier(u"minute"_qs), 0);
  // 08:59:59.6 reads as the next minute: the label is taken half a second in.
  EXPECT_EQ(tier->labelForUnitWithStartDate(dateAt(9 * kHour - 0.4)).toStdString(), "00");
  EXPECT_EQ(tier->labelForUnitWithStartDate(dateAt(9 * kHour + 60 * 7)).toStdString(), "07");
  EXPECT_EQ(tierAt(timeScale, 1)->labelForUnitWithStartDate(dateAt(kDay)).toStdString(), "T");  // Tuesday
  EXPECT_FALSE(tier->standaloneStringFromDate(dateAt(9 * kHour)).isEmpty());

  const Ref<HBTimeScaleTier> loose = timeScale->newTimeScaleTier();  // no unit, no style
  EXPECT_EQ(loose->standaloneStringFromDate(dateAt(0)).toStdString(), "");
  EXPECT_EQ(tier->description().toStdString(),
            "Time scale tier with index 0, unit Minutes, cluster size " + std::to_string(tier->clusterSize()));
  EXPECT_FALSE(loose->previousTier());
  EXPECT_EQ(tier->nextTier(), tierAt(timeScale, 1));
}

TEST(HBTimeScaleTier, OnlyThePrimaryTierAsksTheDelegateForACellWidth) {
  const Ref<HBTimeScale> timeScale = timeScaleFromTo(0, 2 * kWeek);
  const Ref<HBTimeScaleTestsDelegate> delegate = HBTimeScaleTestsDelegate::alloc();
  delegate->start_ = dateAt(0);
  delegate->end_ = dateAt(2 * kWeek);
  delegate->suggestedWidth = 40;
  timeScale->setDelegate(delegate);
  const Ref<HBTimeScaleTier> second = tierAt(timeScale, 1);
  EXPECT_EQ(second->delegateCellWidth(), 0);
  EXPECT_EQ(second->cellWidthForFlavor(HBTimeScaleFlavorDelegateSuggestion), 0);
  timeScale->removeTier(tierAt(timeScale, 0));
  ASSERT_TRUE(second->isPrimary());
  // Primary now, the tier takes the time scale's suggestion from the delegate.
  const double width = second->delegateCellWidth();
  EXPECT_EQ(width, timeScale->delegateSuggestionForCellWidthWithUnitIsMinimum(second->unit(), nullptr));
  EXPECT_EQ(second->cellWidthForFlavor(HBTimeScaleFlavorDelegateSuggestion), width);
}

// Working time on Mondays only, 08:00 to 17:00: six days of every week are hidden.
Ref<HBTimeScale> mondaysOnlyTimeScale() {
  const Ref<HBTimeScale> timeScale = timeScaleFromTo(0, 3 * kWeek);
  const Ref<HBTimeScaleTestsMappingDelegate> mapping = HBTimeScaleTestsMappingDelegate::alloc();
  const Ref<HBTimeMap> map = HBTimeMap::alloc()->initWithDataSourceRetainDataSource(
      HBTimeMapTestsWeeklySource::alloc()->initWithWeek({{0, 8, 17, 1}}), true);
  map->setFallbackAvailability(1);
  mapping->map = ProtoRef<HBTimeMapping>(map);
  timeScale->setMappingDelegate(mapping);
  timeScale->invalidateTimeMap();  // the layout of the standard tiers set up the always-available map
  // The delegate goes away with the test's scope; keep it with the time scale.
  NS::setAssociatedObject(timeScale.get(), &kWeek, mapping, NSAssociationRetainNonatomic);
  return timeScale;
}

TEST(HBTimeScaleTier, CellsWhollyInHiddenTimeAreSkipped) {
  const Ref<HBTimeScale> timeScale = mondaysOnlyTimeScale();
  const Ref<HBTimeScaleTier> days = tierAt(timeScale, 0);
  const ProtoRef<HBTimeMapping> map = timeScale->timeMap();
  const std::vector<double> mondays{0, kWeek, 2 * kWeek};
  for (const bool withSkipper : {false, true}) {
    SCOPED_TRACE(withSkipper ? "with a skipper" : "without a skipper");
    std::vector<double> starts;
    int conversions = 0;
    HBTimeScaleTier::HiddenTimeSkipper skipper;
    if (withSkipper) {
      skipper = [&](const Ref<NSDate>& date) {
        return map->nearestAvailableDateAtDateBackwardsIncludeIntervalEnds(date, false, false);
      };
    }
    days->enumerateCellsFromDateToDateOrPositionDateToPosConverterHiddenTimeSkipperUsingBlock(
        dateAt(0), dateAt(3 * kWeek), 0,
        [&](const Ref<NSDate>& date) {
          ++conversions;
          return timeScale->dateToPos(date);
        },
        skipper,
        [&](const Ref<NSDate>& start, const Ref<NSDate>& end, double startPos, double endPos, bool&) {
          starts.push_back(start->timeIntervalSinceReferenceDate());
          EXPECT_EQ(end->timeIntervalSinceReferenceDate() - start->timeIntervalSinceReferenceDate(), kDay);
          EXPECT_DOUBLE_EQ(endPos - startPos, 9 * kHour * 0.001);
        });
    EXPECT_EQ(starts, mondays);
    // Without a skipper every hidden day is converted; with one each hidden stretch is jumped.
    EXPECT_EQ(conversions, withSkipper ? 1 + 3 * 3 : 1 + 21);
  }
  std::vector<double> starts;
  days->enumerateCellsFromDateToDateUsingBlock(dateAt(0), dateAt(3 * kWeek),
                                               [&](const Ref<NSDate>& start, const Ref<NSDate>&, double, double,
                                                   bool&) { starts.push_back(start->timeIntervalSinceReferenceDate()); });
  EXPECT_EQ(starts, mondays);

  // By positions the cells run up to the end position; stopping ends the enumeration.
  int seen = 0;
  days->enumerateCellsFromPositionToPositionUsingBlock(0, timeScale->dateToPos(dateAt(kWeek + 12 * kHour)),
                                                       [&](const Ref<NSDate>&, const Ref<NSDate>&, double, double,
                                                           bool&) { ++seen; });
  EXPECT_EQ(seen, 2);
  seen = 0;
  days->enumerateCellsFromDateToDateUsingBlock(nullptr, nullptr,
                                               [&](const Ref<NSDate>&, const Ref<NSDate>&, double, double,
                                                   bool& stop) { stop = ++seen == 2; });
  EXPECT_EQ(seen, 2);
}

TEST(HBTimeScaleTier, UnitsStartPartialAndEndAtThePrimaryTiersUnitEnd) {
  const Ref<HBTimeScale> timeScale = timeScaleFromTo(kDay + 12 * kHour, 3 * kDay + 6 * kHour);
  std::vector<std::pair<double, double>> units;
  tierAt(timeScale, 0)->enumerateUnitsUsingBlock([&](const Ref<NSDate>& start, const Ref<NSDate>& end, bool&) {
    units.emplace_back(start->timeIntervalSinceReferenceDate(), end->timeIntervalSinceReferenceDate());
  });
  const std::vector<std::pair<double, double>> expected{
      {kDay + 12 * kHour, 2 * kDay}, {2 * kDay, 3 * kDay}, {3 * kDay, 4 * kDay}};
  EXPECT_EQ(units, expected);
}

TEST(HBTimeScaleTier, AnimationReferenceCopiesTheStateQuietly) {
  const Ref<HBTimeScale> timeScale = timeScaleFromTo(0, 2 * kWeek);
  const Ref<HBTimeScaleTier> tier = tierAt(timeScale, 1);
  tier->setIsSelectedAnimate(true, false);
  tier->setCellWidthForLabels(33);
  const Ref<HBTimeScaleTier> reference = timeScale->newTimeScaleTier();
  const Ref<HBTimeScaleTestsRecorder> recorder = HBTimeScaleTestsRecorder::alloc();
  reference->addObserverForKeyPathOptionsContext(recorder.get(), u"unit"_qs, NSKeyValueObservingOptionPrior, nullptr);
  tier->copyToAnimationReferenceTier(reference);
  EXPECT_EQ(reference->unit(), tier->unit());
  EXPECT_EQ(reference->style(), tier->style());
  EXPECT_EQ(reference->clusterSize(), tier->clusterSize());
  EXPECT_EQ(reference->cellWidthForLabels(), 33);
  EXPECT_TRUE(reference->isSelected());
  EXPECT_TRUE(recorder->order.empty());
  reference->removeObserverForKeyPath(recorder.get(), u"unit"_qs);
}

}  // namespace
