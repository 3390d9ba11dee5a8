// HBTierExtents: sharing extra extent in equal rounds up to each entry's maximum, and what
// comes back when it cannot all be placed.
#include "HBFoundation/TimeScale/HBTierExtents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using HBFoundation::TierExtent;
using HBFoundation::TierExtents;

struct Entry {
  double extent;
  double maximum;
};

struct DistributionRow {
  const char* name;
  std::vector<Entry> entries;
  double extra;
  std::vector<double> added;  // per entry, after the distribution
  double returned;
};

TierExtents makeList(const std::vector<Entry>& entries) {
  TierExtents list;
  int64_t index = 0;
  for (const Entry& entry : entries) list.addTierExtent(TierExtent{index++, entry.extent, entry.maximum, 0});
  return list;
}

TEST(HBTierExtents, DistributesInEqualRoundsUpToEachMaximum) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  const DistributionRow rows[] = {
      // 10 each in the first round capped at the smallest room 5, then 7.5 each for the other two
      {"RoomsFiveTwentyHundred", {{0, 5}, {10, 30}, {0, 100}}, 30, {5, 12.5, 12.5}, 0},
      {"AllAtMaximum", {{5, 5}, {8, 8}}, 12, {0, 0}, 12},
      {"MoreThanTheRoom", {{0, 2}, {1, 4}}, 10, {2, 3}, 5},
      {"NegligibleExtra", {{0, 5}}, 0.001, {0}, 0.001},
      {"NegativeExtra", {{0, 5}}, -3, {0}, -3},
      {"InfiniteExtra", {{0, 5}}, kInfinity, {0}, kInfinity},
      {"EntriesAboveTheCap", {{0, 3e6}, {0, 5e6}}, 4e6, {2e6, 2e6}, 0},
      // six entries: the list has left its inline storage
      {"SixEntries", {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {0, 6}}, 12, {1, 2, 2.25, 2.25, 2.25, 2.25}, 0},
      {"NoEntries", {}, 7, {}, 7},
  };
  for (const DistributionRow& row : rows) {
    SCOPED_TRACE(row.name);
    TierExtents list = makeList(row.entries);
    const double returned = list.distributeExtent(row.extra);
    if (std::isinf(row.returned)) {
      EXPECT_EQ(returned, row.returned);
    } else {
      EXPECT_NEAR(returned, row.returned, 1e-9);
    }
    ASSERT_EQ(list.count(), row.entries.size());
    for (uint64_t i = 0; i < list.count(); ++i) {
      SCOPED_TRACE("entry " + std::to_string(i));
      EXPECT_EQ(list[i].index, int64_t(i));
      EXPECT_NEAR(list[i].addedExtent, row.added[i], 1e-9);
      EXPECT_NEAR(list[i].extent, row.entries[i].extent + row.added[i], 1e-9);
      EXPECT_LE(list[i].extent, row.entries[i].maximum + 1e-9);
    }
  }
}

// The caller may pass entries whose added extent is not 0 (a second distribution): the
// shares add to it.
TEST(HBTierExtents, AddsToAnEarlierAddedExtent) {
  TierExtents list;
  list.addTierExtent(TierExtent{4, 10, 20, 0});
  EXPECT_NEAR(list.distributeExtent(3), 0, 1e-9);
  EXPECT_NEAR(list.distributeExtent(30), 23, 1e-9);
  EXPECT_DOUBLE_EQ(list[0].extent, 20);
  EXPECT_DOUBLE_EQ(list[0].addedExtent, 10);
  EXPECT_EQ(list[0].index, 4);
}

}  // namespace
