// HBTimeMapCache and HBTimeMapSourceInTimeRange: one shared map per sources and mode, removal
// that follows maps built on maps, and restricted sources cut and scaled in every batch.
#include "HBFoundation/TimeScale/HBTimeMapCache.h"

#include "HBFoundation/Collections/HBWeakSet.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/TimeScale/HBTimeMapKey.h"
#include "HBFoundation/TimeScale/HBTimeMapSourceInTimeRange.h"
#include "HBFoundation/TimeScale/Tests/HBTimeMapTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace HBTimeMapTesting;
using Steps = std::vector<std::pair<double, double>>;

Ref<HBTimeMapTestsWeeklySource> calendar() { return HBTimeMapTestsWeeklySource::alloc()->initWithWeek(officeWeek()); }

TEST(HBTimeMapCache, HandsOutOneMapPerSourcesAndMode) {
  const Ref<HBTimeMapCache> cache = HBTimeMapCache::alloc()->init();
  const Ref<HBTimeMapTestsWeeklySource> a = calendar(), b = calendar();

  const Ref<HBTimeMap> single = cache->timeMapWithDataSourceRetainDataSource(a, true);
  EXPECT_EQ(cache->timeMapWithDataSourcesMixMode(NSSet::setWithObject(a), 0), single);
  EXPECT_EQ(cache->timeMapWithDataSourcesMixMode(NSSet::setWithObject(a), HBTimeMapMixModeMaximum), single);
  EXPECT_EQ(single->netTimeIntervalBetweenTimeAndTime(0, kWeek), 40 * kHour);

  const Ref<NSSet> both = NSSet::of({a, b});
  const Ref<HBTimeMap> sum = cache->timeMapWithDataSourcesMixMode(both, HBTimeMapMixModeAdd);
  const Ref<HBTimeMap> minimum = cache->timeMapWithDataSourcesMixMode(both, HBTimeMapMixModeMinimum);
  EXPECT_NE(sum, minimum);
  EXPECT_EQ(cache->timeMapWithDataSourcesMixMode(NSSet::of({b, a}), HBTimeMapMixModeAdd), sum);
  EXPECT_EQ(sum->netTimeIntervalBetweenTimeAndTime(0, kWeek), 80 * kHour);
  EXPECT_EQ(cache->timeMapCount(), 3u);
  EXPECT_EQ(cache->sourceCount(), 2u);

  // A time map is its own map and is cached nowhere; no sources: the never-available map.
  EXPECT_EQ(cache->timeMapWithDataSourcesMixMode(NSSet::setWithObject(sum), 0), sum);
  EXPECT_EQ(cache->timeMapWithDataSourceRetainDataSource(sum, false), sum);
  EXPECT_EQ(cache->timeMapWithDataSourcesMixMode(NSSet::set(), 0), HBTimeMap::neverAvailableTimeMap());
  EXPECT_EQ(cache->timeMapCount(), 3u);

  // Not retained: the map holds its source weakly, the cache strongly.
  const Ref<HBTimeMapTestsWeeklySource> c = calendar();
  const Ref<HBTimeMap> weak = cache->timeMapWithDataSourceRetainDataSource(c, false);
  EXPECT_TRUE(weak->dataSources().as<HBWeakSet>());
  EXPECT_EQ(cache->timeMapWithDataSourceRetainDataSource(c, true), weak);
}

TEST(HBTimeMapCache, RemovingASourceRemovesEveryMapBuiltOnIt) {
  const Ref<HBTimeMapCache> cache = HBTimeMapCache::alloc()->init();
  const Ref<HBTimeMapTestsWeeklySource> base = calendar(), other = calendar(), unrelated = calendar();
  const Ref<HBTimeMap> baseMap = cache->timeMapWithDataSourceRetainDataSource(base, true);
  const Ref<HBTimeMap> mixed = cache->timeMapWithDataSourcesMixMode(NSSet::of({base, other}), HBTimeMapMixModeMinimum);
  // A map that mixes the base calendar's map with another source.
  const Ref<HBTimeMap> onMap = cache->timeMapWithDataSourcesMixMode(NSSet::of({baseMap, unrelated}), HBTimeMapMixModeMaximum);
  const Ref<HBTimeMap> kept = cache->timeMapWithDataSourceRetainDataSource(unrelated, true);
  EXPECT_EQ(cache->timeMapCount(), 4u);
  EXPECT_EQ(cache->sourceCount(), 4u);  // base, other, baseMap, unrelated

  cache->removeTimeMapsWithDataSource(base);
  EXPECT_EQ(cache->timeMapCount(), 1u);
  EXPECT_EQ(cache->sourceCount(), 1u);  // unrelated, for its own map
  EXPECT_EQ(cache->timeMapWithDataSourceRetainDataSource(unrelated, true), kept);
  EXPECT_NE(cache->timeMapWithDataSourceRetainDataSource(base, true), baseMap);  // made anew
  cache->removeTimeMapsWithDataSource(calendar());  // unknown: nothing happens
  EXPECT_EQ(cache->timeMapCount(), 2u);
}

TEST(HBTimeMapKey, EqualityIgnoresOrderAndTheModeOfOneSource) {
  const Ref<HBTimeMapTestsWeeklySource> a = calendar(), b = calendar();
  const auto key = [](const Ref<NSSet>& set, uint32_t mode) { return HBTimeMapKey::alloc()->initWithDataSourcesMixMode(set, mode); };
  EXPECT_TRUE(key(NSSet::of({a, b}), 2)->isEqual(key(NSSet::of({b, a}), 2).get()));
  EXPECT_EQ(key(NSSet::of({a, b}), 2)->hash(), key(NSSet::of({b, a}), 2)->hash());
  EXPECT_FALSE(key(NSSet::of({a, b}), 2)->isEqual(key(NSSet::of({a, b}), 3).get()));
  EXPECT_FALSE(key(NSSet::of({a, b}), 2)->isEqual(key(NSSet::of({a}), 2).get()));
  EXPECT_TRUE(key(NSSet::of({a}), 4)->isEqual(key(NSSet::of({a}), 0).get()));
  EXPECT_EQ(key(NSSet::of({a}), 4)->mixMode(), 0u);
}

Steps stepsOf(const Ref<HBTimeMapBatch>& batch) {
  Steps steps;
  for (const HBTimeMapBatchEntry& entry : batch->entries()) steps.emplace_back(entry.time, entry.availability);
  return steps;
}

TEST(HBTimeMapSourceInTimeRange, CutsAndScalesEveryBatch) {
  const Ref<HBTimeMapSourceInTimeRange> source =
      HBTimeMapSourceInTimeRange::alloc()->initWithTimeMapDataSourceRangeStartTimeRangeEndTimeAvailabilityFactor(
          HBTimeMap::alwaysAvailableTimeMap(), 10, 20, 0.5);
  const Ref<HBTimeMap> map = HBTimeMap::alloc()->initWithDataSourceRetainDataSource(source, true);
  const struct {
    const char* name;
    double start, end;
    Steps expected;  // after closing
  } rows[] = {
      {"around the range", 0, 30, {{0, 0}, {10, 0.5}, {20, 0}, {30, 0}}},
      {"inside the range", 12, 18, {{12, 0.5}, {18, 0.5}}},
      {"over the end", 15, 40, {{15, 0.5}, {20, 0}, {40, 0}}},
      {"over the start", 5, 15, {{5, 0}, {10, 0.5}, {15, 0.5}}},
      {"before the range", 0, 5, {{0, 0}, {5, 0}}},
      {"after the range", 25, 30, {{25, 0}, {30, 0}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<HBTimeMapBatch> batch = HBTimeMapBatch::alloc()->initWithStartTimeEndTime(row.start, row.end);
    source->timeMapNeedsBatch(map, batch);
    batch->closeBatch();
    EXPECT_EQ(stepsOf(batch), row.expected);
    EXPECT_EQ(batch->startTime(), row.start);  // the restriction is undone
    EXPECT_EQ(batch->endTime(), row.end);
  }

  double earliest = 0, latest = 0;
  source->getTimeRangeForTimeMapEarliestTimeLatestTime(map, earliest, latest);
  EXPECT_EQ(earliest, 10);
  EXPECT_EQ(latest, 20);
  EXPECT_EQ(map->netTimeIntervalBetweenTimeAndTime(-1000, 1000), 5);
  EXPECT_EQ(map->timeWithNetTimeIntervalSinceTime(1, 0), 12);
}

TEST(HBTimeMapSourceInTimeRange, FactorWithinRoundingOfOneChangesNothing) {
  const Ref<HBTimeMapTestsWeeklySource> office = calendar();
  const Ref<HBTimeMapSourceInTimeRange> source =
      HBTimeMapSourceInTimeRange::alloc()->initWithTimeMapDataSourceRangeStartTimeRangeEndTimeAvailabilityFactor(
          office, 0, 2 * kWeek, 1 + 1e-9);
  const Ref<HBTimeMap> map = HBTimeMap::alloc()->initWithDataSourceRetainDataSource(source, true);
  const Ref<HBTimeMapBatch> batch = HBTimeMapBatch::alloc()->initWithStartTimeEndTime(0, kWeek);
  source->timeMapNeedsBatch(map, batch);
  for (const HBTimeMapBatchEntry& entry : batch->entries()) EXPECT_TRUE(entry.availability == 0 || entry.availability == 1);
  EXPECT_EQ(map->netTimeIntervalBetweenTimeAndTime(-kWeek, 5 * kWeek), 80 * kHour);
}

}  // namespace
