// HBTimeMapBatch: the adding rule, mixing under each mode, restriction, and integration forward
// and backward.
#include "HBFoundation/TimeScale/HBTimeMapBatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Steps = std::vector<std::pair<double, double>>;

Steps stepsOf(const Ref<HBTimeMapBatch>& batch) {
  Steps steps;
  for (const HBTimeMapBatchEntry& entry : batch->entries()) steps.emplace_back(entry.time, entry.availability);
  return steps;
}

Ref<HBTimeMapBatch> batch(double start, double end, const Steps& steps, bool close = true) {
  const Ref<HBTimeMapBatch> made = HBTimeMapBatch::alloc()->initWithStartTimeEndTime(start, end);
  for (const auto& [time, availability] : steps) made->addAvailabilityForStartTime(availability, time);
  if (close) made->closeBatch();
  return made;
}

TEST(HBTimeMapBatch, AddingKeepsOnlyChangePoints) {
  EXPECT_FALSE(HBTimeMapBatch::alloc()->init());
  const Ref<HBTimeMapBatch> b = HBTimeMapBatch::alloc()->initWithStartTimeEndTime(10, 50);
  EXPECT_EQ(stepsOf(b), (Steps{{10, 0}}));
  b->addAvailabilityForStartTime(1, 10);  // same time: replaces the initial step
  b->addAvailabilityForStartTime(1, 20);  // same availability: no change point
  EXPECT_EQ(stepsOf(b), (Steps{{10, 1}}));
  const HBTimeMapBatchEntry more[] = {{30, 0.5}, {30, 0}, {40, 0}};
  b->addEntriesCount(more, 3);
  b->closeBatch();  // the closing step repeats the availability
  EXPECT_EQ(stepsOf(b), (Steps{{10, 1}, {30, 0}, {50, 0}}));
  b->closeBatch();
  EXPECT_EQ(b->entries().size(), 3u);
  b->multiplyBy(4);
  EXPECT_EQ(stepsOf(b), (Steps{{10, 4}, {30, 0}, {50, 0}}));

  const Ref<HBTimeMapBatch> empty = HBTimeMapBatch::alloc()->initWithStartTimeEndTime(0, 5);
  empty->closeBatch();
  EXPECT_EQ(stepsOf(empty), (Steps{{0, 0}, {5, 0}}));
}

TEST(HBTimeMapBatch, MixingCombinesUnderEachMode) {
  // Over [0, 20]: one batch available until 10, the other half available from 5.
  const Ref<HBTimeMapBatch> first = batch(0, 20, {{0, 1}, {10, 0}});
  const Ref<HBTimeMapBatch> second = batch(0, 20, {{5, 0.5}});
  const struct {
    const char* name;
    uint32_t mode;
    Steps expected;
  } rows[] = {
      {"none is a product", HBTimeMapMixModeNone, {{0, 0}, {5, 0.5}, {10, 0}}},
      {"mult", HBTimeMapMixModeMultiply, {{0, 0}, {5, 0.5}, {10, 0}}},
      {"add", HBTimeMapMixModeAdd, {{0, 1}, {5, 1.5}, {10, 0.5}}},
      {"min", HBTimeMapMixModeMinimum, {{0, 0}, {5, 0.5}, {10, 0}}},
      {"max", HBTimeMapMixModeMaximum, {{0, 1}, {10, 0.5}}},
      {"unknown is a product", 17, {{0, 0}, {5, 0.5}, {10, 0}}},
  };
  const std::vector<Ref<HBTimeMapBatch>> batches{first, second};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<HBTimeMapBatch> mixed = HBTimeMapBatch::batchByMixingBatchesWithMode(batches, row.mode);
    EXPECT_EQ(stepsOf(mixed), row.expected);  // the closing steps at 20 repeat and are dropped
    EXPECT_EQ(mixed->startTime(), 0);
    EXPECT_EQ(mixed->endTime(), 20);
  }
  EXPECT_EQ(stepsOf(first), (Steps{{0, 1}, {10, 0}, {20, 0}}));  // inputs unchanged

  // Three batches with steps at the same times.
  const std::vector<Ref<HBTimeMapBatch>> three{batch(0, 9, {{3, 1}, {6, 0}}), batch(0, 9, {{3, 2}}),
                                               batch(0, 9, {{0, 1}, {6, 3}})};
  EXPECT_EQ(stepsOf(HBTimeMapBatch::batchByMixingBatchesWithMode(three, HBTimeMapMixModeAdd)),
            (Steps{{0, 1}, {3, 4}, {6, 5}}));
  EXPECT_EQ(stepsOf(HBTimeMapBatch::batchByMixingBatchesWithMode(three, HBTimeMapMixModeMinimum)),
            (Steps{{0, 0}, {3, 1}, {6, 0}}));
}

TEST(HBTimeMapBatch, RestrictionNarrowsTheRangeOnlyWhileTheBlockRuns) {
  const Ref<HBTimeMapBatch> b = HBTimeMapBatch::alloc()->initWithStartTimeEndTime(0, 100);
  int runs = 0;
  b->restrictToMinStartTimeMaxEndTimeAndApplyBlock(20, 150, [&] {
    ++runs;
    EXPECT_EQ(b->startTime(), 20);
    EXPECT_EQ(b->endTime(), 100);
  });
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(b->startTime(), 0);
  EXPECT_EQ(b->endTime(), 100);
  b->restrictToMinStartTimeMaxEndTimeAndApplyBlock(100, 200, [&] { ++runs; });  // touching only
  b->restrictToMinStartTimeMaxEndTimeAndApplyBlock(-50, 0, [&] { ++runs; });
  EXPECT_EQ(runs, 1);

  const Ref<HBTimeMapBatch> copy = HBTimeMapBatch::alloc()->initWithStartTimeEndTime(7, 8);
  copy->copyContentFromBatch(batch(0, 20, {{0, 1}}));
  EXPECT_EQ(stepsOf(copy), (Steps{{0, 1}, {20, 1}}));
  EXPECT_EQ(copy->endTime(), 20);
}

TEST(HBTimeMapBatch, IntegrationForwardAndBackward) {
  // Availability 1 on [0, 10), 0 on [10, 20), 0.5 on [20, 40): 20 net seconds in all.
  const Ref<HBTimeMapBatch> b = batch(0, 40, {{0, 1}, {10, 0}, {20, 0.5}});
  EXPECT_EQ(b->netTimeInterval(), 20);
  const struct {
    const char* name;
    double r;
    double time, rest;
  } rows[] = {
      {"inside the first step", 4, 4, 0},
      {"exactly the first step", 10, 10, 0},
      {"into the half step", 15, 30, 0},
      {"more than the batch", 25, 40, 5},
      {"back inside the half step", -5, 30, 0},
      {"back exactly over the half step", -10, 20, 0},
      {"back into the first step", -12, 8, 0},
      {"back beyond the batch", -26, 0, -6},
      {"zero", 0, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    double r = row.r;
    EXPECT_EQ(b->timeForNetTimeInterval(r), row.time);
    EXPECT_EQ(r, row.rest);
  }

  double r = 6;
  EXPECT_EQ(integrationStep(10, 16, 1, r), 16);  // exactly used up: the end, nothing left
  EXPECT_EQ(r, 0);
  r = 3;
  EXPECT_EQ(integrationStep(10, 20, 0.5, r), 16);
  EXPECT_EQ(r, 0);
  r = -8;
  EXPECT_EQ(integrationStep(10, 14, 1, r), 14);  // |r| beyond the step: r loses its net interval
  EXPECT_EQ(r, -12);
}

TEST(HBTimeMapBatch, AvailabilityEdges) {
  const Ref<HBTimeMapBatch> b = batch(0, 40, {{5, 1}, {10, 0}, {20, 0.5}, {30, 0}});
  EXPECT_EQ(b->firstEntryWithNonZeroAvailabilityFromBack(false)->time, 5);
  EXPECT_EQ(b->firstEntryWithNonZeroAvailabilityFromBack(true)->time, 30);
  EXPECT_EQ(b->frontAvailabilityEntry(), nullptr);
  EXPECT_EQ(b->backAvailabilityEndEntry(), nullptr);  // the closing step follows a 0

  const Ref<HBTimeMapBatch> open = batch(0, 40, {{0, 1}, {30, 0}}, false);
  EXPECT_EQ(open->frontAvailabilityEntry()->time, 0);
  EXPECT_EQ(open->backAvailabilityEndEntry()->time, 30);
  EXPECT_EQ(batch(0, 40, {}, true)->firstEntryWithNonZeroAvailabilityFromBack(true), nullptr);
}

}  // namespace
