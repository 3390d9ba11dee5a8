// HBTimeScale: the time range and its request, dates and positions through plain, hidden-time
// and wrapped time maps, margins, the tier list, snapping and the saved tier settings.
#include "HBFoundation/TimeScale/HBTimeScale.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/TimeScale/HBTimeScaleTier.h"
#include "HBFoundation/TimeScale/HBTimeScaleTierSettings.h"
#include "HBFoundation/TimeScale/HBTimeScaleTimeMapWrapper.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnitStyle.h"
#include "HBFoundation/TimeScale/Tests/HBTimeMapTestSupport.h"
#include "HBFoundation/TimeScale/Tests/HBTimeScaleTestSupport.h"
#include "HBFoundation/ValueTypes/HBDurationUnit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

HB_IMPLEMENT_CLASS(HBTimeScaleTestsRecorder, NSObject) {}
HB_IMPLEMENT_CLASS(HBTimeScaleTestsDelegate, NSObject) {
  b.adopts(HBTimeScaleDelegate::protocolObject());
  HB_MARKER(b, "timeScale:getTimeRangeStart:startIsConstrained:end:endIsConstrained:");
  HB_MARKER(b, "timeScale:sendExtraMarginsToBlock:");
  HB_MARKER(b, "timeScale:suggestedCellWidthForDurationLimit:isMinimum:");
  HB_MARKER(b, "didChangeCellDurationOfPrimaryTierOfTimeScale:");
  HB_MARKER(b, "changedSettingsOfTimeScale:");
}
HB_IMPLEMENT_CLASS(HBTimeScaleTestsMappingDelegate, NSObject) {
  b.adopts(HBTimeScaleMappingDelegate::protocolObject());
}
HB_IMPLEMENT_CLASS(HBTimeScaleTestsTimeScale, HBTimeScale) {}

namespace {

using namespace HBTimeScaleTesting;
using HBTimeMapTesting::kDay;
using HBTimeMapTesting::kHour;
using HBTimeMapTesting::kWeek;

Ref<HBTimeScaleTestsTimeScale> newTimeScale() {
  return HBTimeScaleTestsTimeScale::alloc()->initWithParametersLocality(nullptr, utcLocality()).as<HBTimeScaleTestsTimeScale>();
}

// A time scale over two weeks from the reference date with the given scale.
Ref<HBTimeScaleTestsTimeScale> operationalTimeScale(double scale = 0.001) {
  const Ref<HBTimeScaleTestsTimeScale> timeScale = newTimeScale();
  timeScale->setTimeRangeFromTo(dateAt(0), dateAt(2 * kWeek));
  timeScale->setScale(scale);
  return timeScale;
}

Ref<HBTimeMap> officeMap(double fallback) {
  const Ref<HBTimeMap> map = HBTimeMap::alloc()->initWithDataSourceRetainDataSource(
      HBTimeMapTestsWeeklySource::alloc()->initWithWeek(HBTimeMapTesting::officeWeek()), true);
  map->setFallbackAvailability(fallback);
  return map;
}

Ref<HBTimeScaleUnit> unitOf(int32_t durationUnit) {
  return HBTimeScaleParameters::defaultParameters()->unitForDurationUnit(durationUnit);
}

QString reasonOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const HB::ExceptionBox& e) {
    return e.name() + u": "_qs + e.reason();
  }
  return u"no exception"_qs;
}

TEST(HBTimeScale, OperationsNeedingTheRangeRaiseWithoutOne) {
  const struct {
    const char* name;
    std::function<void(const Ref<HBTimeScale>&)> use;
  } rows[] = {
      {"startDate", [](const Ref<HBTimeScale>& t) { t->startDate(); }},
      {"scale", [](const Ref<HBTimeScale>& t) { t->scale(); }},
      {"origin", [](const Ref<HBTimeScale>& t) { t->origin(); }},
      {"primaryTier", [](const Ref<HBTimeScale>& t) { t->primaryTier(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<HBTimeScale> timeScale = newTimeScale();
    const Ref<HBTimeScaleTestsDelegate> delegate = HBTimeScaleTestsDelegate::alloc();  // gives no range
    timeScale->setDelegate(delegate);
    EXPECT_EQ(reasonOf([&] { row.use(timeScale); }).toStdString(),
              "NSInternalInconsistencyException: Time scale needs a time range to operate");
    EXPECT_EQ(delegate->rangeRequests, 1);
  }
}

TEST(HBTimeScale, RequestsTheRangeFromTheDelegateOnce) {
  const Ref<HBTimeScale> timeScale = newTimeScale();
  const Ref<HBTimeScaleTestsDelegate> delegate = HBTimeScaleTestsDelegate::alloc();
  delegate->start_ = dateAt(kDay);
  delegate->end_ = dateAt(10 * kDay);
  delegate->endIsConstrained_ = true;
  timeScale->setDelegate(delegate);
  EXPECT_FALSE(timeScale->hasTimeRange());
  EXPECT_EQ(timeScale->startDate()->timeIntervalSinceReferenceDate(), kDay);
  EXPECT_EQ(timeScale->endDate()->timeIntervalSinceReferenceDate(), 10 * kDay);
  EXPECT_FALSE(timeScale->startDateIsConstrained());
  EXPECT_TRUE(timeScale->endDateIsConstrained());
  EXPECT_EQ(timeScale->origin(), kDay);  // the origin follows the start
  EXPECT_EQ(delegate->rangeRequests, 1);
}

TEST(HBTimeScale, SameRangeTwiceChangesNothingAndDisabledMarginUpdatesOnlyWiden) {
  const Ref<HBTimeScaleTestsTimeScale> timeScale = newTimeScale();
  timeScale->setTimeRangeFromTo(dateAt(kDay), dateAt(5 * kDay));
  timeScale->setTimeRangeFromTo(dateAt(kDay), dateAt(5 * kDay));
  EXPECT_EQ(timeScale->rangeChanges, 1);

  timeScale->setMarginUpdateDisabled(true);
  timeScale->setTimeRangeFromTo(dateAt(2 * kDay), dateAt(7 * kDay));  // a drag past the end
  EXPECT_EQ(timeScale->startDate()->timeIntervalSinceReferenceDate(), kDay);
  EXPECT_EQ(timeScale->endDate()->timeIntervalSinceReferenceDate(), 7 * kDay);
  timeScale->setMarginUpdateDisabled(false);  // back to what was asked for last
  EXPECT_EQ(timeScale->startDate()->timeIntervalSinceReferenceDate(), 2 * kDay);
  EXPECT_EQ(timeScale->endDate()->timeIntervalSinceReferenceDate(), 7 * kDay);
  EXPECT_EQ(timeScale->rangeChanges, 3);
}

TEST(HBTimeScale, WithoutMappingDelegatePositionsAreWallClockSecondsTimesScale) {
  const Ref<HBTimeScale> timeScale = operationalTimeScale(0.01);
  EXPECT_FALSE(timeScale->isFullyOperational());  // the time map is set up on first use
  timeScale->tiers();  // the layout of the new tiers uses the scale factor, so it sets the map up
  EXPECT_EQ(timeScale->scaleFactor(), 1.0);
  EXPECT_EQ(timeScale->dateToPos(dateAt(0)), 0);
  EXPECT_DOUBLE_EQ(timeScale->dateToPos(dateAt(kDay)), kDay * 0.01);
  EXPECT_DOUBLE_EQ(timeScale->dateToPosScale(dateAt(kDay), 0.02), kDay * 0.02);
  EXPECT_DOUBLE_EQ(timeScale->distanceBetweenDateAndDate(dateAt(kDay), dateAt(3 * kDay)), 2 * kDay * 0.01);
  EXPECT_EQ(timeScale->posToDate(kDay * 0.01)->timeIntervalSinceReferenceDate(), kDay);
  EXPECT_DOUBLE_EQ(timeScale->totalWidth(), 2 * kWeek * 0.01);
  EXPECT_TRUE(timeScale->isFullyOperational());
}

TEST(HBTimeScale, MapsDatesThroughHiddenTimeAndBack) {
  const Ref<HBTimeScale> timeScale = operationalTimeScale(0.01);
  const Ref<HBTimeScaleTestsMappingDelegate> mapping = HBTimeScaleTestsMappingDelegate::alloc();
  mapping->map = ProtoRef<HBTimeMapping>(officeMap(1));
  mapping->factor = 2;
  timeScale->setMappingDelegate(mapping);
  timeScale->invalidateTimeMap();
  EXPECT_EQ(timeScale->scaleFactor(), 2);
  EXPECT_DOUBLE_EQ(timeScale->pointsPerSecond(), 0.02);

  struct Row {
    const char* name;
    double time;
    double netHours;
  } rows[] = {
      {"half an hour into the first working hour", 8.5 * kHour, 0.5},
      {"inside the morning", 10.5 * kHour, 2.5},
      {"after lunch", 14 * kHour, 5},
      {"Tuesday morning", kDay + 9 * kHour, 9},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const double position = timeScale->dateToPos(dateAt(row.time));
    EXPECT_DOUBLE_EQ(position, row.netHours * kHour * 0.02);
    EXPECT_EQ(timeScale->posToDate(position)->timeIntervalSinceReferenceDate(), row.time);
  }
  // Lunch is hidden: its position is the end of the morning; preferring the end date gives
  // the start of the afternoon.
  const double lunch = timeScale->dateToPos(dateAt(12.5 * kHour));
  EXPECT_DOUBLE_EQ(lunch, 4 * kHour * 0.02);
  EXPECT_EQ(timeScale->posToDatePreferEndDate(lunch, false)->timeIntervalSinceReferenceDate(), 12 * kHour);
  EXPECT_EQ(timeScale->posToDatePreferEndDate(lunch, true)->timeIntervalSinceReferenceDate(), 13 * kHour);
}

TEST(HBTimeScale, WrapsOnlyMapsWithoutPositiveFallback) {
  for (const double fallback : {0.0, 1.0}) {
    SCOPED_TRACE(fallback);
    const Ref<HBTimeScale> timeScale = operationalTimeScale();
    const Ref<HBTimeScaleTestsMappingDelegate> mapping = HBTimeScaleTestsMappingDelegate::alloc();
    const Ref<HBTimeMap> map = officeMap(fallback);
    mapping->map = ProtoRef<HBTimeMapping>(map);
    timeScale->setMappingDelegate(mapping);
    const Ref<HBTimeScaleTimeMapWrapper> wrapper = timeScale->timeMap().object().as<HBTimeScaleTimeMapWrapper>();
    if (fallback == 0) {
      ASSERT_TRUE(wrapper);
      EXPECT_EQ(wrapper->underlyingTimeMap(), map);
      EXPECT_EQ(wrapper->fallbackAvailability(), 1);
    } else {
      EXPECT_FALSE(wrapper);
      EXPECT_EQ(timeScale->timeMap().object().get(), map.get());
    }
  }
}

TEST(HBTimeScale, WrapperGoesOnPastTheEndOfTheSources) {
  // A calendar without any working time: the map gives up and falls back.
  const Ref<HBTimeMap> map = HBTimeMap::alloc()->initWithDataSourceRetainDataSource(
      HBTimeMapTestsWeeklySource::alloc()->initWithWeek({}), true);
  map->setFallbackAvailability(0);
  const Ref<HBTimeScaleTimeMapWrapper> wrapper = HBTimeScaleTimeMapWrapper::alloc()->initWithTimeMap(map);
  const double start = 3 * kWeek + 10 * kHour;
  EXPECT_EQ(wrapper->timeWithNetTimeIntervalSinceTime(kHour, start), start + kHour);
  EXPECT_NE(wrapper->underlyingTimeMap(), map);  // switched to the copy
  EXPECT_EQ(wrapper->underlyingTimeMap()->fallbackAvailability(), 1);
  EXPECT_EQ(map->fallbackAvailability(), 0);  // the original is left alone
  EXPECT_EQ(wrapper->netTimeIntervalBetweenTimeAndTime(start, start + kDay), kDay);
}

TEST(HBTimeScale, GivenMarginsInvalidateOnlyWhenNotCovered) {
  const Ref<HBTimeScaleTestsTimeScale> timeScale = operationalTimeScale();
  timeScale->setGivenStartMargin(20);
  timeScale->ensureValidMargins();
  EXPECT_EQ(timeScale->startMargin(), 20);
  EXPECT_TRUE(timeScale->marginsAreValid());
  const int before = timeScale->marginInvalidations;

  timeScale->setGivenStartMargin(20);  // equal: nothing
  timeScale->setGivenStartMargin(20);
  EXPECT_TRUE(timeScale->marginsAreValid());
  timeScale->setGivenStartMargin(10);  // lowered: the margin in effect must shrink
  EXPECT_FALSE(timeScale->marginsAreValid());
  EXPECT_EQ(timeScale->marginInvalidations, before + 1);
  timeScale->ensureValidMargins();
  EXPECT_EQ(timeScale->startMargin(), 10);

  // An extra margin from the delegate widens the margin in effect; a given margin up to it is
  // already covered.
  const Ref<HBTimeScaleTestsDelegate> delegate = HBTimeScaleTestsDelegate::alloc();
  delegate->extras.push_back({dateAt(-kHour), 5, nullptr, 0});  // an hour before the start, plus 5
  delegate->extras.push_back({dateAt(0), 30, dateAt(2 * kWeek + kHour), 1});
  timeScale->setDelegate(delegate);
  timeScale->invalidateMargins();
  timeScale->ensureValidMargins();
  EXPECT_DOUBLE_EQ(timeScale->startMargin(), 30);  // max(10, 3.6 + 5, 0 + 30)
  EXPECT_DOUBLE_EQ(timeScale->endMargin(), kHour * 0.001 + 1);
  timeScale->setGivenStartMargin(25);
  EXPECT_TRUE(timeScale->marginsAreValid());
  timeScale->setGivenStartMargin(40);
  EXPECT_FALSE(timeScale->marginsAreValid());
  // The earliest date lies the start margin before the start.
  timeScale->ensureValidMargins();
  EXPECT_DOUBLE_EQ(timeScale->earliestDate()->timeIntervalSinceReferenceDate(), -40 / 0.001);
}

TEST(HBTimeScale, KeepsAtMostFourTiersAndAtLeastOneToRemove) {
  const Ref<HBTimeScale> timeScale = operationalTimeScale();
  const Ref<NSArray> standard = timeScale->tiers();
  ASSERT_EQ(standard->count(), 3u);
  EXPECT_EQ(timeScale->primaryUnit()->durationUnit(), HBDurationUnitDay);
  EXPECT_TRUE(timeScale->areTierUnitsDense());
  EXPECT_TRUE(timeScale->mayAddATier());
  const Ref<HBTimeScaleTier> added = timeScale->newTier();
  EXPECT_EQ(added->unit()->durationUnit(), HBDurationUnitQuarter);  // one coarser than months
  EXPECT_EQ(added->index(), 3u);
  EXPECT_FALSE(timeScale->mayAddATier());

  timeScale->removeTier(timeScale->tiers()->objectAtIndex(1).as<HBTimeScaleTier>());  // weeks
  EXPECT_FALSE(timeScale->areTierUnitsDense());  // days, then months
  while (timeScale->tiers()->count() > 1) timeScale->removeTier(timeScale->tiers()->lastObject().as<HBTimeScaleTier>());
  EXPECT_FALSE(timeScale->mayRemoveATier());
  EXPECT_EQ(added->index(), uint64_t(NSNotFound));  // a removed tier is nowhere
  EXPECT_FALSE(added->isPrimary());
}

TEST(HBTimeScale, TierListChangesAnnounceTiersOncePerUpdate) {
  const Ref<HBTimeScale> timeScale = operationalTimeScale();
  timeScale->tiers();
  const Ref<HBTimeScaleTestsRecorder> recorder = HBTimeScaleTestsRecorder::alloc();
  timeScale->addObserverForKeyPathOptionsContext(recorder.get(), u"tiers"_qs, NSKeyValueObservingOptionPrior, nullptr);
  timeScale->groupLayoutWithOptionsChanges(0, [&] {
    timeScale->addTierWithUnitStyleAtIndex(unitOf(HBDurationUnitHour), nullptr, 0);
    timeScale->removeTier(timeScale->tiers()->lastObject().as<HBTimeScaleTier>());
    EXPECT_EQ(recorder->didChanges["tiers"], 0);  // held until the end
  });
  EXPECT_EQ(recorder->willChanges["tiers"], 1);
  EXPECT_EQ(recorder->didChanges["tiers"], 1);
  EXPECT_EQ(timeScale->primaryUnit()->durationUnit(), HBDurationUnitHour);
  timeScale->removeObserverForKeyPath(recorder.get(), u"tiers"_qs);
}

TEST(HBTimeScale, SelectionFollowsTheTiersByIdentity) {
  const Ref<HBTimeScale> timeScale = operationalTimeScale();
  const Ref<NSArray> tiers = timeScale->tiers();
  const Ref<HBTimeScaleTestsRecorder> recorder = HBTimeScaleTestsRecorder::alloc();
  timeScale->addObserverForKeyPathOptionsContext(recorder.get(), u"selection"_qs, NSKeyValueObservingOptionPrior,
                                                 nullptr);
  timeScale->setSelectionToTiersAnimate(NSArray::arrayWithVector({tiers->objectAtIndex(2), tiers->objectAtIndex(0)}),
                                        false);
  const Ref<NSArray> selection = timeScale->selection();
  ASSERT_EQ(selection->count(), 2u);
  EXPECT_EQ(selection->objectAtIndex(0), tiers->objectAtIndex(0));  // in tier order
  EXPECT_EQ(recorder->didChanges["selection"], 2);                 // one per tier that changed
  timeScale->setSelectionToTiersAnimate(NSArray::arrayWithVector({tiers->objectAtIndex(0)}), false);
  EXPECT_EQ(timeScale->selection()->count(), 1u);
  EXPECT_EQ(recorder->didChanges["selection"], 3);
  timeScale->removeObserverForKeyPath(recorder.get(), u"selection"_qs);
}

TEST(HBTimeScale, SnapsHalfWayToTheEndOfTheCluster) {
  const Ref<HBTimeScale> timeScale = operationalTimeScale();
  const Ref<HBTimeScaleUnit> day = unitOf(HBDurationUnitDay);
  struct Row {
    const char* name;
    double time;
    bool preferLater;
    double expected;
  } rows[] = {
      {"exactly half-way goes to the end", kDay + 12 * kHour, false, 2 * kDay},
      {"just before half-way goes to the start", kDay + 12 * kHour - 1, false, kDay},
      {"on the start stays", kDay, false, kDay},
      {"on the start preferring later stays", kDay, true, kDay},
      {"late in the day", kDay + 20 * kHour, true, 2 * kDay},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(timeScale->dateByRoundingDateToUnitWithClusterSizePreferLaterDate(dateAt(row.time), day, 1, row.preferLater)
                  ->timeIntervalSinceReferenceDate(),
              row.expected);
  }
  // Half-way in visible time: with office hours 12:00 already is half of the day's 8 hours.
  const Ref<HBTimeScaleTestsMappingDelegate> mapping = HBTimeScaleTestsMappingDelegate::alloc();
  mapping->map = ProtoRef<HBTimeMapping>(officeMap(1));
  timeScale->setMappingDelegate(mapping);
  timeScale->invalidateTimeMap();
  EXPECT_EQ(timeScale->dateByRoundingDateToUnitWithClusterSizePreferLaterDate(dateAt(kDay + 12 * kHour), day, 1, true)
                ->timeIntervalSinceReferenceDate(),
            kDay + 17 * kHour);  // the end of the day's visible time
  EXPECT_EQ(timeScale->dateByRoundingDateToUnitWithClusterSizePreferLaterDate(dateAt(kDay + 11 * kHour), day, 1, false)
                ->timeIntervalSinceReferenceDate(),
            kDay + 8 * kHour);  // the start of the day's visible time
}

TEST(HBTimeScale, ExportsAndAppliesTierSettings) {
  const Ref<HBTimeScale> timeScale = operationalTimeScale();
  const Ref<HBTimeScaleTier> weeks = timeScale->tiers()->objectAtIndex(1).as<HBTimeScaleTier>();
  const Ref<HBTimeScaleUnitStyle> weekNumber = unitOf(HBDurationUnitWeek)->styleWithIdentifier(u"weekNumber"_qs);
  weeks->setStyle(weekNumber);
  weeks->setIsUnitLocked(true);
  weeks->setShowsCurrentUnit(true);

  const Ref<NSArray> saved = timeScale->timeScaleTierSettings();
  ASSERT_EQ(saved->count(), 3u);
  const Ref<HBTimeScaleTierSettings> second = saved->objectAtIndex(1).as<HBTimeScaleTierSettings>();
  EXPECT_TRUE(second->isImmutable());
  EXPECT_EQ(second->durationUnit()->intValue(), HBDurationUnitWeek);
  EXPECT_TRUE(second->isUnitLocked()->boolValue());
  EXPECT_TRUE(second->showsCurrentUnit()->boolValue());
  EXPECT_EQ(second->styleIdentifierForDurationUnit(NSNumber::numberWithInt(HBDurationUnitWeek)).toStdString(),
            "weekNumber");

  // Onto a time scale with four tiers: the surplus goes from the end; units, styles, locks
  // come back.
  const Ref<HBTimeScale> other = operationalTimeScale();
  other->tiers();
  other->newTier();
  const Ref<HBTimeScaleTier> firstOfOther = other->tiers()->objectAtIndex(0).as<HBTimeScaleTier>();
  other->tiers()->objectAtIndex(1).as<HBTimeScaleTier>()->setUnit(unitOf(HBDurationUnitMonth));
  other->applyTimeScaleTierSettings(NSArray::arrayWithVector({saved->objectAtIndex(0), saved->objectAtIndex(1)}));
  ASSERT_EQ(other->tiers()->count(), 2u);
  EXPECT_EQ(other->tiers()->objectAtIndex(0), firstOfOther);  // kept, not replaced
  const Ref<HBTimeScaleTier> applied = other->tiers()->objectAtIndex(1).as<HBTimeScaleTier>();
  EXPECT_EQ(applied->unit()->durationUnit(), HBDurationUnitWeek);
  EXPECT_EQ(applied->style(), weekNumber);
  EXPECT_TRUE(applied->isUnitLocked());
  EXPECT_TRUE(applied->showsCurrentUnit());
}

TEST(HBTimeScale, SettingsWithAGivenWidthKeepUnitsOut) {
  const Ref<HBTimeScale> timeScale = operationalTimeScale();
  timeScale->tiers();
  timeScale->setGivenTotalWidth(NSNumber::numberWithDouble(800));
  const Ref<NSArray> saved = timeScale->timeScaleTierSettings();
  for (const Id& object : *saved) {
    const Ref<HBTimeScaleTierSettings> settings = object.as<HBTimeScaleTierSettings>();
    EXPECT_FALSE(settings->durationUnit());
    EXPECT_FALSE(settings->isUnitLocked());
    EXPECT_FALSE(settings->clusterSize());
    EXPECT_TRUE(settings->showsCurrentUnit());
  }
  // Applying settings that name other units keeps the current units under a given width.
  const Ref<HBTimeScaleUnit> primaryUnit = timeScale->primaryUnit();
  const Ref<HBTimeScaleTierSettings> months = HBTimeScaleTierSettings::alloc()->init();
  months->setDurationUnit(NSNumber::numberWithInt(HBDurationUnitMonth));
  timeScale->applyTimeScaleTierSettings(NSArray::arrayWithVector({months}));
  ASSERT_EQ(timeScale->tiers()->count(), 1u);
  EXPECT_EQ(timeScale->primaryUnit(), primaryUnit);
}

TEST(HBTimeScale, FlushOfAnObservedTimeMapChangesTierContents) {
  const Ref<HBTimeScaleTestsTimeScale> timeScale = operationalTimeScale();
  timeScale->tiers();
  const Ref<HBTimeMap> working = officeMap(1);
  timeScale->setWorkingTimeMap(working);
  timeScale->timeMap();
  int seen = 0;
  timeScale->enumerateTimeMapsUsingBlock([&](const ProtoRef<HBTimeMapping>&, bool&) { ++seen; });
  EXPECT_EQ(seen, 2);
  int stopped = 0;
  timeScale->enumerateTimeMapsUsingBlock([&](const ProtoRef<HBTimeMapping>&, bool& stop) {
    ++stopped;
    stop = true;
  });
  EXPECT_EQ(stopped, 1);

  working->netTimeIntervalBetweenTimeAndTime(0, kWeek);
  working->flush();  // delivered synchronously: the tier contents changed in one update
  EXPECT_EQ(timeScale->tierContentChanges, 1);
  EXPECT_EQ(timeScale->tierContentChangesEnded, 1);
  EXPECT_FALSE(timeScale->inLayoutUpdate());

  timeScale->dispose();  // ends the observations
  working->flush();
  EXPECT_EQ(timeScale->tierContentChanges, 1);
}

TEST(HBTimeScale, ScaleChangesInNestedUpdatesAnnounceOnce) {
  const Ref<HBTimeScaleTestsTimeScale> timeScale = operationalTimeScale(0.001);
  const Ref<HBTimeScaleTestsRecorder> recorder = HBTimeScaleTestsRecorder::alloc();
  timeScale->addObserverForKeyPathOptionsContext(recorder.get(), u"pointsPerSecond"_qs, NSKeyValueObservingOptionPrior,
                                                 nullptr);
  timeScale->groupLayoutWithOptionsChanges(0, [&] {
    timeScale->setScale(0.002);
    timeScale->groupLayoutWithOptionsChanges(0, [&] { timeScale->setScale(0.003); });
    EXPECT_EQ(recorder->willChanges["pointsPerSecond"], 1);
    EXPECT_EQ(recorder->didChanges["pointsPerSecond"], 0);
  });
  EXPECT_EQ(recorder->didChanges["pointsPerSecond"], 1);
  EXPECT_EQ(timeScale->mappingChanges, 2);
  EXPECT_EQ(timeScale->directScale(), 0.003);
  timeScale->removeObserverForKeyPath(recorder.get(), u"pointsPerSecond"_qs);
}

}  // namespace
