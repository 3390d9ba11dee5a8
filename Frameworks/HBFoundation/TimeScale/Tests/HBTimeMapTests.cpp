// HBTimeMap: queries on a weekly calendar against a brute-force integration, each mix mode,
// closure and fallback, static extracts, flushing and its notifications.
#include "HBFoundation/TimeScale/HBTimeMap.h"

#include "HBFoundation/Collections/HBWeakSet.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNotification.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/TimeScale/Tests/HBTimeMapTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

HB_IMPLEMENT_CLASS(HBTimeMapTestsWeeklySource, NSObject) {}

namespace {

using namespace HBTimeMapTesting;

constexpr double kPast = HBTimeMapDistantPastTime;
constexpr double kFuture = HBTimeMapDistantFutureTime;

// Monday of week w, at hour h (week 0 starts on the reference date, a Monday).
double at(int week, int day, double hour) { return week * kWeek + day * kDay + hour * kHour; }

Ref<HBTimeMapTestsWeeklySource> weeklySource(std::vector<WorkingTime> week = officeWeek(), double earliest = kPast,
                                             double latest = kFuture) {
  return HBTimeMapTestsWeeklySource::alloc()->initWithWeek(std::move(week), earliest, latest);
}

Ref<HBTimeMap> mapOf(const Id& source) { return HBTimeMap::alloc()->initWithDataSourceRetainDataSource(source, true); }

// Counts the notifications of one name and sender while it lives.
struct NotificationCounter {
  NotificationCounter(const QString& name, const Id& object, std::function<void()> also = nullptr) {
    token = NSNotificationCenter::defaultCenter()->addObserverForNameObjectUsingBlock(
        name, object, [this, also](Ref<NSNotification>) {
          ++count;
          if (also) also();
        });
  }
  ~NotificationCounter() { NSNotificationCenter::defaultCenter()->removeObserver(token); }
  int count = 0;
  Id token;
};

// The reference window reaches well beyond every time the tables use.
const double kWindowStart = at(-30, 0, 0), kWindowEnd = at(30, 0, 0);

struct TimePair {
  const char* name;
  double time1, time2;
};

TEST(HBTimeMap, NetTimeMatchesIntegrationOfTheCalendar) {
  const Reference reference(officeWeek(), kWindowStart, kWindowEnd);
  const Ref<HBTimeMap> map = mapOf(weeklySource());
  const TimePair rows[] = {
      {"one working day", at(0, 0, 0), at(0, 1, 0)},
      {"inside a morning", at(0, 2, 9.5), at(0, 2, 11.25)},
      {"across lunch", at(0, 2, 11), at(0, 2, 14)},
      {"inside lunch", at(0, 2, 12.25), at(0, 2, 12.75)},
      {"weekend only", at(0, 5, 3), at(0, 6, 20)},
      {"reversed is negative", at(0, 4, 16), at(0, 0, 9)},
      {"same time", at(0, 3, 10), at(0, 3, 10)},
      {"on change points", at(0, 0, 8), at(0, 0, 17)},
      {"whole seconds off the hour", at(1, 1, 9) + 17, at(1, 3, 15) - 41},
      {"loads forward over batches", at(0, 0, 10), at(20, 2, 10)},
      {"loads backward over batches", at(-20, 4, 10), at(0, 0, 10)},
      {"both far sides", at(-25, 1, 13), at(25, 3, 11)},
  };
  for (const TimePair& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_NEAR(map->netTimeIntervalBetweenTimeAndTime(row.time1, row.time2),
                reference.netBetween(row.time1, row.time2), 1e-6);
  }
}

struct AddRow {
  const char* name;
  double interval, since;
  int association;  // -1: by the sign (timeWithNetTimeIntervalSinceTime), 0: left, 1: right
  double expected;  // NaN: from the reference
};

TEST(HBTimeMap, AddingNetTimeMatchesTheCalendar) {
  const Reference reference(officeWeek(), kWindowStart, kWindowEnd);
  const Ref<HBTimeMap> map = mapOf(weeklySource());
  const AddRow rows[] = {
      // A day's work from Monday 8:00 ends at 17:00 Monday, not 8:00 Tuesday (left association)...
      {"day from Monday morning", 8 * kHour, at(0, 0, 8), -1, at(0, 0, 17)},
      // ...and taking it back from 8:00 Tuesday starts at 8:00 Monday (right association).
      {"day back from Tuesday morning", -8 * kHour, at(0, 1, 8), -1, at(0, 0, 8)},
      {"explicit right association forward", 8 * kHour, at(0, 0, 8), 1, at(0, 1, 8)},
      {"explicit left association backward", -8 * kHour, at(0, 1, 8), 0, at(-1, 4, 17)},
      {"ends at lunch", 3 * kHour, at(0, 2, 9), -1, at(0, 2, 12)},
      {"starts in lunch", kHour, at(0, 2, 12.5), -1, at(0, 2, 14)},
      {"starts on Saturday", kHour, at(0, 5, 12), -1, at(1, 0, 9)},
      {"back from Sunday", -kHour, at(0, 6, 12), -1, at(0, 4, 16)},
      {"zero returns since", 0, at(0, 5, 12), -1, at(0, 5, 12)},
      {"odd seconds", 1234567, at(0, 3, 10) + 7, -1, NAN},
      {"many weeks forward", 600 * kHour, at(0, 1, 9), -1, NAN},
      {"many weeks backward", -600 * kHour, at(0, 1, 9), -1, NAN},
  };
  for (const AddRow& row : rows) {
    SCOPED_TRACE(row.name);
    double expected = row.expected;
    if (std::isnan(expected)) {
      const double n = reference.net(row.since) + row.interval;
      expected = row.interval > 0 ? reference.earliestTimeWithNet(n) : reference.latestTimeWithNet(n);
    }
    const double got = row.association < 0
                           ? map->timeWithNetTimeIntervalSinceTime(row.interval, row.since)
                           : map->timeWithNetTimeIntervalSinceTimeRightAssociative(row.interval, row.since, row.association);
    EXPECT_NEAR(got, expected, 1e-6);
  }
}

TEST(HBTimeMap, NearestAvailableTimeMatchesTheCalendar) {
  const Reference reference(officeWeek(), kWindowStart, kWindowEnd);
  const Ref<HBTimeMap> map = mapOf(weeklySource());
  const struct {
    const char* name;
    double time;
  } rows[] = {
      {"inside a morning", at(0, 1, 10)},   {"start of a morning", at(0, 1, 8)}, {"end of a morning", at(0, 1, 12)},
      {"inside lunch", at(0, 1, 12.5)},     {"start of afternoon", at(0, 1, 13)}, {"end of a week", at(0, 4, 17)},
      {"Saturday", at(0, 5, 10)},           {"Sunday night", at(0, 6, 23.5)},     {"Monday early", at(1, 0, 7)},
  };
  for (const auto& row : rows) {
    for (const bool backwards : {false, true}) {
      for (const bool includeEnds : {false, true}) {
        SCOPED_TRACE(std::string(row.name) + (backwards ? " backwards" : " forwards") +
                     (includeEnds ? " with ends" : " without ends"));
        const double expected = reference.nearestAvailable(row.time, backwards, includeEnds);
        EXPECT_NEAR(map->nearestAvailableTimeAtTimeBackwardsIncludeIntervalEnds(row.time, backwards, includeEnds),
                    expected, 1e-6);
        EXPECT_EQ(map->isAvailableAtTimeBackwardsIncludeIntervalEnds(row.time, backwards, includeEnds),
                  expected == row.time);
      }
    }
  }
}

TEST(HBTimeMap, EachMixModeCombinesTwoSources) {
  // Office hours, and a part-time source at half availability that also works Saturdays.
  std::vector<WorkingTime> partTime;
  for (int day = 0; day < 6; ++day) partTime.push_back({day, 10, 14, 0.5});
  const auto product = [](const std::vector<double>& v) { return v[0] * v[1]; };
  const struct {
    const char* name;
    uint32_t mode;
    std::function<double(const std::vector<double>&)> combine;
  } rows[] = {
      {"none is a product", HBTimeMapMixModeNone, product},
      {"mult", HBTimeMapMixModeMultiply, product},
      {"add", HBTimeMapMixModeAdd, [](const std::vector<double>& v) { return v[0] + v[1]; }},
      {"min", HBTimeMapMixModeMinimum, [](const std::vector<double>& v) { return std::min(v[0], v[1]); }},
      {"max", HBTimeMapMixModeMaximum, [](const std::vector<double>& v) { return std::max(v[0], v[1]); }},
      {"unknown is a product", 9, product},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Reference reference({officeWeek(), partTime}, kWindowStart, kWindowEnd, row.combine);
    const Ref<HBTimeMap> map =
        HBTimeMap::alloc()->initWithDataSourcesMixMode(NSSet::of({weeklySource(), weeklySource(partTime)}), row.mode);
    for (const auto& [from, to] : {std::pair{at(0, 0, 0), at(0, 6, 0)}, std::pair{at(-12, 2, 11), at(14, 5, 12.5)}}) {
      EXPECT_NEAR(map->netTimeIntervalBetweenTimeAndTime(from, to), reference.netBetween(from, to), 1e-6);
    }
    const double since = at(0, 2, 9);
    const double n = reference.net(since) + 20 * kHour;
    EXPECT_NEAR(map->timeWithNetTimeIntervalSinceTime(20 * kHour, since), reference.earliestTimeWithNet(n), 1e-6);
  }
}

TEST(HBTimeMap, TimeRangeOfSeveralSourcesIsIntersectionForMinAndHullForAdd) {
  const Ref<NSSet> sources =
      NSSet::of({weeklySource(officeWeek(), at(0, 0, 0), at(10, 0, 0)), weeklySource(officeWeek(), at(5, 0, 0), at(20, 0, 0))});
  const Ref<HBTimeMap> minimum = HBTimeMap::alloc()->initWithDataSourcesMixMode(sources, HBTimeMapMixModeMinimum);
  EXPECT_EQ(minimum->earliestTime(), at(5, 0, 0));
  EXPECT_EQ(minimum->latestTime(), at(10, 0, 0));
  const Ref<HBTimeMap> sum = HBTimeMap::alloc()->initWithDataSourcesMixMode(sources, HBTimeMapMixModeAdd);
  EXPECT_EQ(sum->earliestTime(), at(0, 0, 0));
  EXPECT_EQ(sum->latestTime(), at(20, 0, 0));
}

TEST(HBTimeMap, LimitedSourceClosesTheMapAtItsRange) {
  const double earliest = at(0, 0, 0), latest = at(2, 0, 0);
  const Ref<HBTimeMapTestsWeeklySource> source = weeklySource(officeWeek(), earliest, latest);
  const Ref<HBTimeMap> map = mapOf(source);
  EXPECT_EQ(map->netTimeIntervalBetweenTimeAndTime(at(-5, 0, 0), at(7, 0, 0)), 80 * kHour);
  EXPECT_EQ(map->entries().front().time, kPast);
  EXPECT_EQ(map->entries().back().time, kFuture);
  // Closed: no more loading, and the net time beyond the range is used up at the distant future.
  const int batches = source->batchCount;
  EXPECT_EQ(map->timeWithNetTimeIntervalSinceTime(kHour, at(3, 0, 0)), kFuture);
  EXPECT_EQ(map->netTimeIntervalBetweenTimeAndTime(kPast, kFuture), 80 * kHour);
  EXPECT_EQ(source->batchCount, batches);
}

TEST(HBTimeMap, SharedMapsAnswerExactly) {
  const Ref<HBTimeMap> always = HBTimeMap::alwaysAvailableTimeMap();
  EXPECT_EQ(always, HBTimeMap::alwaysAvailableTimeMap());
  EXPECT_EQ(always->netTimeIntervalBetweenTimeAndTime(-123456789.5, 987654321.25), 987654321.25 + 123456789.5);
  EXPECT_EQ(always->timeWithNetTimeIntervalSinceTime(1000.5, 77.25), 1077.75);
  EXPECT_EQ(always->timeWithNetTimeIntervalSinceTime(-1000.5, 77.25), -923.25);
  EXPECT_EQ(always->nearestAvailableTimeAtTimeBackwardsIncludeIntervalEnds(5, false, false), 5);

  const Ref<HBTimeMap> never = HBTimeMap::neverAvailableTimeMap();
  EXPECT_EQ(never->netTimeIntervalBetweenTimeAndTime(-1e9, 1e9), 0);
  EXPECT_EQ(never->timeWithNetTimeIntervalSinceTime(kHour, 0), kFuture);
  EXPECT_EQ(HBTimeMap::alloc()->initWithDataSourcesMixMode(NSSet::set(), 2), never);
  // Flushing or extracting must not empty the shared maps.
  always->flush();
  EXPECT_EQ(always->extractCacheAsStaticTimeMap().object(), Id(always));
  EXPECT_EQ(always->netTimeIntervalBetweenTimeAndTime(0, 10), 10);
}

TEST(HBTimeMap, OutOfRangeAndNaNGiveNaN) {
  const Ref<HBTimeMap> map = mapOf(weeklySource());
  EXPECT_TRUE(std::isnan(map->netTimeIntervalBetweenTimeAndTime(0, kFuture * 2)));
  EXPECT_TRUE(std::isnan(map->netTimeIntervalBetweenTimeAndTime(-kFuture * 2, 0)));
  EXPECT_TRUE(std::isnan(map->netTimeIntervalBetweenTimeAndTime(NAN, 0)));
  EXPECT_TRUE(std::isnan(map->timeWithNetTimeIntervalSinceTime(kHour, NAN)));
  EXPECT_TRUE(std::isnan(map->nearestAvailableTimeAtTimeBackwardsIncludeIntervalEnds(kFuture * 4, false, true)));
  EXPECT_TRUE(std::isnan(map->dateWithNetTimeIntervalSinceDate(kHour, nullptr)->timeIntervalSinceReferenceDate()));
}

TEST(HBTimeMap, ZeroIntervalLoadsNothing) {
  const Ref<HBTimeMapTestsWeeklySource> source = weeklySource();
  const Ref<HBTimeMap> map = mapOf(source);
  EXPECT_EQ(map->timeWithNetTimeIntervalSinceTime(0, 12345), 12345);
  EXPECT_EQ(source->batchCount, 0);
  EXPECT_TRUE(map->entries().empty());
}

TEST(HBTimeMap, LongUnavailabilityAnnouncesAndUsesTheFallback) {
  for (const double fallback : {0.0, 1.0}) {
    SCOPED_TRACE(fallback);
    const Ref<HBTimeMap> map = mapOf(weeklySource({}));
    map->setFallbackAvailability(fallback);
    NotificationCounter announced(HBTimeMapWillUseFallbackAvailabilityNotification, map);
    const double start = at(3, 2, 10);
    const double result = map->timeWithNetTimeIntervalSinceTime(kHour, start);
    EXPECT_EQ(announced.count, 1);
    EXPECT_EQ(result, fallback == 0 ? kFuture : start + kHour);
    EXPECT_EQ(map->entries().back().time, kFuture);
  }
}

TEST(HBTimeMap, EntryLimitAnnouncesTheFallback) {
  const Ref<HBTimeMap> map = mapOf(weeklySource());
  map->setMaximumEntryCount(50);
  map->setFallbackAvailability(1);
  NotificationCounter announced(HBTimeMapWillUseFallbackAvailabilityNotification, map);
  // 30 weeks of office hours need far more than 50 entries: the map gives up and counts the
  // rest as always available.
  const double end = map->timeWithNetTimeIntervalSinceTime(30 * 40 * kHour, at(0, 0, 8));
  EXPECT_GE(announced.count, 1);
  EXPECT_LT(end, at(30, 0, 0));
  EXPECT_EQ(map->entries().back().time, kFuture);  // loads no further
  EXPECT_EQ(map->entries().front().time, kPast);
}

TEST(HBTimeMap, StaticExtractTakesTheCacheOver) {
  const Reference reference(officeWeek(), kWindowStart, kWindowEnd);
  const Ref<HBTimeMapTestsWeeklySource> source = weeklySource();
  const Ref<HBTimeMap> map = mapOf(source);
  map->netTimeIntervalBetweenTimeAndTime(at(0, 0, 0), at(3, 0, 0));
  const size_t cached = map->entries().size();

  const Ref<HBTimeMap> extract = map->extractCacheAsStaticTimeMap().object().as<HBTimeMap>();
  ASSERT_TRUE(extract);
  EXPECT_EQ(map->extractCacheAsStaticTimeMap().object(), Id(extract));  // kept until the next flush
  EXPECT_EQ(extract->entries().size(), cached);
  EXPECT_TRUE(map->entries().empty());
  EXPECT_TRUE(extract->dataSources() == nullptr);

  EXPECT_EQ(extract->netTimeIntervalBetweenTimeAndTime(at(0, 1, 9), at(2, 3, 15)),
            reference.netBetween(at(0, 1, 9), at(2, 3, 15)));
  EXPECT_TRUE(std::isnan(extract->netTimeIntervalBetweenTimeAndTime(at(-1, 0, 0), at(0, 1, 0))));
  EXPECT_TRUE(std::isnan(extract->timeWithNetTimeIntervalSinceTime(kHour, at(-2, 0, 0))));

  // The live map loads again.
  const int batches = source->batchCount;
  EXPECT_EQ(map->netTimeIntervalBetweenTimeAndTime(at(0, 1, 9), at(0, 1, 10)), kHour);
  EXPECT_GT(source->batchCount, batches);
}

TEST(HBTimeMap, SourceUpdateFlushesAndTellsObservers) {
  const Ref<HBTimeMapTestsWeeklySource> source = weeklySource();
  const Ref<HBTimeMap> map = mapOf(source);
  // A map built on the first map follows it.
  const Ref<HBTimeMap> derived = mapOf(map);
  NotificationCounter willFlush(HBTimeMapWillFlushNotification, map);
  NotificationCounter didUpdate(HBTimeMapDataSourceDidUpdateNotification, map);
  NotificationCounter derivedDidUpdate(HBTimeMapDataSourceDidUpdateNotification, derived);

  EXPECT_EQ(derived->netTimeIntervalBetweenTimeAndTime(at(0, 0, 0), at(1, 0, 0)), 40 * kHour);
  std::vector<WorkingTime> mornings;
  for (int day = 0; day < 5; ++day) mornings.push_back({day, 8, 12, 1});
  source->setWeek(mornings);

  EXPECT_EQ(willFlush.count, 1);
  EXPECT_EQ(didUpdate.count, 1);
  EXPECT_EQ(derivedDidUpdate.count, 1);
  EXPECT_TRUE(map->entries().empty());
  EXPECT_TRUE(derived->entries().empty());
  EXPECT_EQ(derived->netTimeIntervalBetweenTimeAndTime(at(0, 0, 0), at(1, 0, 0)), 20 * kHour);
  EXPECT_EQ(map->netTimeIntervalBetweenTimeAndTime(at(0, 0, 0), at(1, 0, 0)), 20 * kHour);
}

TEST(HBTimeMap, FlushEdgeCases) {
  const Ref<HBTimeMap> map = mapOf(weeklySource());
  NotificationCounter didUpdate(HBTimeMapDataSourceDidUpdateNotification, map);
  {
    NotificationCounter willFlush(HBTimeMapWillFlushNotification, map);
    map->flush();  // range undetermined: nothing to tell
    EXPECT_EQ(willFlush.count, 0);
  }
  EXPECT_EQ(didUpdate.count, 0);

  map->netTimeIntervalBetweenTimeAndTime(at(0, 0, 0), at(1, 0, 0));
  // An observer of the will-flush notification keeps the old mapping, and its nested flush does
  // nothing.
  Ref<HBTimeMap> kept;
  bool flushingSeen = false;
  NotificationCounter willFlush(HBTimeMapWillFlushNotification, map, [&] {
    flushingSeen = map->isFlushing();
    kept = map->extractCacheAsStaticTimeMap().object().as<HBTimeMap>();
    map->flush();
  });
  map->flush();
  EXPECT_EQ(willFlush.count, 1);
  EXPECT_EQ(didUpdate.count, 1);
  EXPECT_TRUE(flushingSeen);
  EXPECT_FALSE(map->isFlushing());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->netTimeIntervalBetweenTimeAndTime(at(0, 0, 0), at(1, 0, 0)), 40 * kHour);
  EXPECT_NE(map->extractCacheAsStaticTimeMap().object(), Id(kept));  // dropped by the flush
}

TEST(HBTimeMap, DeadWeakSourceRaises) {
  Ref<HBTimeMapTestsWeeklySource> source = weeklySource();
  const Ref<HBTimeMap> map = HBTimeMap::alloc()->initWithDataSourceRetainDataSource(source, false);
  EXPECT_EQ(map->netTimeIntervalBetweenTimeAndTime(at(0, 0, 0), at(1, 0, 0)), 40 * kHour);
  EXPECT_TRUE(map->dataSources().as<HBWeakSet>());
  source = nullptr;
  map->flush();
  try {
    map->netTimeIntervalBetweenTimeAndTime(at(0, 0, 0), at(1, 0, 0));
    ADD_FAILURE() << "no exception";
  } catch (const HB::ExceptionBox& e) {
    EXPECT_EQ(e.name(), NSInternalInconsistencyException.string());
    EXPECT_EQ(e.reason(), u"Attempt to use timemap after a data source was deleted."_qs);
  }
}

TEST(HBTimeMap, CopyKeepsSourcesEntriesAndSettings) {
  const Ref<HBTimeMapTestsWeeklySource> source = weeklySource();
  const Ref<HBTimeMap> map = mapOf(source);
  map->setFallbackAvailability(0.25);
  map->setMinimumBatchTimeInterval(kWeek);
  map->netTimeIntervalBetweenTimeAndTime(at(0, 0, 0), at(1, 0, 0));
  const Ref<HBTimeMap> copy = map->createCopy();
  EXPECT_EQ(copy->entries().size(), map->entries().size());
  EXPECT_EQ(copy->fallbackAvailability(), 0.25);
  EXPECT_EQ(copy->minimumBatchTimeInterval(), kWeek);
  EXPECT_TRUE(copy->dataSources()->isEqual(map->dataSources().get()));
  // The copy follows the sources' updates like any map.
  source->setWeek(officeWeek());
  EXPECT_TRUE(copy->entries().empty());
}

TEST(HBTimeMap, StaticMapsFromBatchesAndContours) {
  const Ref<HBTimeMap> fixed = HBTimeMap::timeMapWithFixedAvailabilityFromDateToDate(
      0.5, NSDate::dateWithTimeIntervalSinceReferenceDate(100), NSDate::dateWithTimeIntervalSinceReferenceDate(300));
  EXPECT_EQ(fixed->netTimeIntervalBetweenTimeAndTime(0, 1000), 100);
  EXPECT_EQ(fixed->timeWithNetTimeIntervalSinceTime(50, 0), 200);
  EXPECT_EQ(fixed->timeWithNetTimeIntervalSinceTime(500, 0), kFuture);
  EXPECT_EQ(fixed->nearestAvailableTimeAtTimeBackwardsIncludeIntervalEnds(400, true, false), 300);

  // A normalized contour (a static map over [0, 1]) scales the interval by its own net time.
  const Ref<HBTimeMapBatch> shape = HBTimeMapBatch::alloc()->initWithStartTimeEndTime(0, 1);
  shape->addAvailabilityForStartTime(2, 0);
  shape->closeBatch();
  const Ref<HBTimeMap> contour = HBTimeMap::alloc()->initWithBatch(shape);
  ASSERT_TRUE(contour->isNormalized());
  const Ref<HBTimeMap> office = mapOf(weeklySource());
  EXPECT_EQ(office->timeWithNetTimeIntervalSinceTimeContour(16 * kHour, at(0, 0, 8), contour), at(0, 0, 17));
  EXPECT_EQ(office->netTimeIntervalBetweenTimeAndTimeContourContourStartTimeNormalizedContourEndTime(
                at(0, 0, 8), at(0, 0, 17), contour, at(0, 0, 8), at(0, 0, 17)),
            16 * kHour);
}

TEST(HBTimeMap, Descriptions) {
  const Ref<HBTimeMap> map = mapOf(weeklySource());
  EXPECT_EQ(map->description(), u"HBTimeMap with one source, time range invalid"_qs);
  map->netTimeIntervalBetweenTimeAndTime(0, 1);
  EXPECT_TRUE(map->description().endsWith(u" entries cached"_qs)) << qPrintable(map->description());
  const Ref<HBTimeMap> mixed =
      HBTimeMap::alloc()->initWithDataSourcesMixMode(NSSet::of({weeklySource(), weeklySource()}), HBTimeMapMixModeMaximum);
  EXPECT_EQ(mixed->description(), u"HBTimeMap with 2 sources and mix mode max, time range invalid"_qs);
  EXPECT_EQ(HBTimeMap::alwaysAvailableTimeMap()->description(), u"HBTimeMap with static data, 2 entries cached"_qs);
}

}  // namespace

// The settings and the time range of a map answer key-value coding; the limits can be set by key.
TEST(HBTimeMap, PropertiesAreReachedByKey) {
  const Ref<HBTimeMap> always = HBTimeMap::alwaysAvailableTimeMap();
  EXPECT_TRUE(NS::isEqual(always->valueForKey(u"earliestTime"_qs), NS::box(kPast)));
  EXPECT_TRUE(NS::isEqual(always->valueForKey(u"latestTime"_qs), NS::box(kFuture)));
  EXPECT_TRUE(NS::isEqual(always->valueForKey(u"isFlushing"_qs), NSNumber::no()));

  const Ref<HBTimeMap> map = HBTimeMap::alloc()->init();
  map->setValueForKey(NS::box(1.0), u"fallbackAvailability"_qs);
  map->setValueForKey(NS::box(uint64_t(10)), u"maximumEntryCount"_qs);
  EXPECT_EQ(map->fallbackAvailability(), 1.0);
  EXPECT_EQ(map->maximumEntryCount(), 10u);
  EXPECT_TRUE(NS::isEqual(map->valueForKey(u"mixMode"_qs), NS::box(0)));

  const Ref<HBTimeMapBatch> batch = HBTimeMapBatch::alloc()->initWithStartTimeEndTime(10, 20);
  EXPECT_TRUE(NS::isEqual(batch->valueForKey(u"startTime"_qs), NS::box(10.0)));
  EXPECT_TRUE(NS::isEqual(batch->valueForKey(u"endTime"_qs), NS::box(20.0)));
}

// Office hours whose batches also hold a step that goes back in time: a data source's fault.
class HBTimeMapTestsStraySource : public NSObject, virtual public HBTimeMapDataSource {
  HB_OBJECT(HBTimeMapTestsStraySource, NSObject)
public:
  void timeMapNeedsBatch(const Ref<HBTimeMap>&, const Ref<HBTimeMapBatch>& batch) override {
    for (const Stretch& s : stretchesOf(officeWeek(), batch->startTime(), batch->endTime())) {
      batch->addAvailabilityForStartTime(s.availability, s.start);
      if (s.start - kHour > batch->startTime()) batch->addAvailabilityForStartTime(0.25, s.start - kHour);
      if (s.end < batch->endTime()) batch->addAvailabilityForStartTime(0, s.end);
    }
  }
  void getTimeRangeForTimeMapEarliestTimeLatestTime(const Ref<HBTimeMap>&, double& earliest, double& latest) override {
    earliest = kPast;
    latest = kFuture;
  }

protected:
  HBTimeMapTestsStraySource() = default;
};

HB_IMPLEMENT_CLASS(HBTimeMapTestsStraySource, NSObject) {}

// Steps that go back in time are dropped, alone or mixed, whether the batch is appended or
// prepended: the map answers as over the same source without them, and mixing never reads
// beyond a batch.
TEST(HBTimeMap, StepsThatGoBackInTimeAreDropped) {
  std::vector<WorkingTime> partTime;
  for (int day = 0; day < 6; ++day) partTime.push_back({day, 10, 14, 0.5});
  const struct {
    const char* name;
    Ref<HBTimeMap> map, reference;
  } rows[] = {
      {"Alone", mapOf(HBTimeMapTestsStraySource::alloc()->init()), mapOf(weeklySource())},
      {"Mixed", HBTimeMap::alloc()->initWithDataSourcesMixMode(
                    NSSet::of({HBTimeMapTestsStraySource::alloc()->init(), weeklySource(partTime)}), HBTimeMapMixModeAdd),
       HBTimeMap::alloc()->initWithDataSourcesMixMode(NSSet::of({weeklySource(), weeklySource(partTime)}),
                                                      HBTimeMapMixModeAdd)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The first query appends around week 0, the second prepends back to week -12.
    for (const auto& [from, to] : {std::pair{at(0, 0, 0), at(2, 3, 15)}, std::pair{at(-12, 2, 11), at(1, 4, 9.5)}}) {
      EXPECT_EQ(row.map->netTimeIntervalBetweenTimeAndTime(from, to),
                row.reference->netTimeIntervalBetweenTimeAndTime(from, to));
    }
    const auto& entries = row.map->entries();
    EXPECT_TRUE(std::adjacent_find(entries.begin(), entries.end(), [](const HBTimeMapEntry& a, const HBTimeMapEntry& b) {
                  return b.time <= a.time;
                }) == entries.end());
  }
}
