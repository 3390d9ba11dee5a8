// NSGeometry: range and rectangle arithmetic at its edges (empty, touching, wrapping) and texts.
#include "HBFoundation/Platform/Foundation/NSGeometry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

std::string text(NSRange r) { return NSStringFromRange(r).toStdString(); }
std::string text(NSRect r) { return NSStringFromRect(r).toStdString(); }

TEST(NSGeometry, LocationInRangeCountsFromLocationUpToButNotIncludingMax) {
  struct Row {
    const char* name;
    uint64_t location;
    NSRange range;
    bool inside;
  };
  const Row rows[] = {
      {"first index", 5, {5, 3}, true},
      {"last index", 7, {5, 3}, true},
      {"NSMaxRange is outside", 8, {5, 3}, false},
      {"just before", 4, {5, 3}, false},
      {"an empty range holds nothing", 5, {5, 0}, false},
      {"NSNotFound is in no ordinary range", uint64_t(NSNotFound), {0, 100}, false},
      // The end wraps past UINT64_MAX to 0; a naive location < NSMaxRange check says no.
      {"range whose end wraps", UINT64_MAX, {UINT64_MAX, 1}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NSLocationInRange(row.location, row.range), row.inside);
  }
  EXPECT_EQ(NSMaxRange(NSMakeRange(3, 4)), 7u);
  EXPECT_EQ(NSMaxRange(NSMakeRange(uint64_t(NSNotFound), 0)), uint64_t(INT64_MAX));
}

TEST(NSGeometry, IntersectionAndUnionOfRangesInBothOrders) {
  struct Row {
    const char* name;
    NSRange a, b;
    NSRange intersection, unionRange;
  };
  const Row rows[] = {
      {"overlapping", {0, 5}, {3, 5}, {3, 2}, {0, 8}},
      {"one inside the other", {0, 10}, {2, 3}, {2, 3}, {0, 10}},
      {"equal", {4, 4}, {4, 4}, {4, 4}, {4, 4}},
      // Empty intersections all answer {0, 0}, whatever the locations.
      {"touching", {0, 5}, {5, 3}, {0, 0}, {0, 8}},
      {"apart: the union spans the gap", {0, 2}, {10, 2}, {0, 0}, {0, 12}},
      {"empty range inside a range", {5, 0}, {0, 10}, {0, 0}, {0, 10}},
      {"empty range counts as a position", {5, 0}, {10, 2}, {0, 0}, {5, 7}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(text(NSIntersectionRange(row.a, row.b)), text(row.intersection));
    EXPECT_EQ(text(NSIntersectionRange(row.b, row.a)), text(row.intersection));
    EXPECT_EQ(text(NSUnionRange(row.a, row.b)), text(row.unionRange));
    EXPECT_EQ(text(NSUnionRange(row.b, row.a)), text(row.unionRange));
  }
}

TEST(NSGeometry, RectanglesThatOnlyTouchDoNotIntersect) {
  const NSRect base = NSMakeRect(0, 0, 10, 10);
  struct Row {
    const char* name;
    NSRect other;
    bool intersects;
    NSRect intersection, unionRect;
  };
  const Row rows[] = {
      {"overlapping", NSMakeRect(5, 5, 10, 10), true, NSMakeRect(5, 5, 5, 5), NSMakeRect(0, 0, 15, 15)},
      {"inside", NSMakeRect(2, 3, 4, 5), true, NSMakeRect(2, 3, 4, 5), base},
      {"sharing the right edge", NSMakeRect(10, 0, 5, 10), false, NSZeroRect, NSMakeRect(0, 0, 15, 10)},
      {"apart", NSMakeRect(20, 20, 1, 1), false, NSZeroRect, NSMakeRect(0, 0, 21, 21)},
      // An empty rectangle does not take part in a union, wherever it lies.
      {"empty far away", NSMakeRect(100, 100, 0, 5), false, NSZeroRect, base},
      {"negative width is empty", NSMakeRect(2, 2, -3, 4), false, NSZeroRect, base},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NSIntersectsRect(base, row.other), row.intersects);
    EXPECT_EQ(NSIntersectsRect(row.other, base), row.intersects);
    EXPECT_EQ(text(NSIntersectionRect(base, row.other)), text(row.intersection));
    EXPECT_EQ(text(NSUnionRect(row.other, base)), text(row.unionRect));
  }
  EXPECT_TRUE(NSEqualRects(NSUnionRect(NSZeroRect, NSMakeRect(3, 3, 0, 0)), NSZeroRect));
}

TEST(NSGeometry, PointsOnTheFarEdgesAreOutside) {
  const NSRect r = NSMakeRect(10, 20, 30, 40);
  struct Row {
    const char* name;
    NSPoint point;
    bool inside;
  };
  const Row rows[] = {
      {"origin", {10, 20}, true},
      {"just inside the far corner", {39.999, 59.999}, true},
      {"on NSMaxX", {40, 30}, false},
      {"on NSMaxY", {20, 60}, false},
      {"left of the origin", {9.999, 30}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NSPointInRect(row.point, r), row.inside);
  }
  EXPECT_FALSE(NSPointInRect(NSMakePoint(0, 0), NSZeroRect));
  EXPECT_EQ(NSMidX(r), 25);
  EXPECT_EQ(NSMaxY(r), 60);
}

TEST(NSGeometry, ContainmentInsetAndIntegralRectangles) {
  const NSRect r = NSMakeRect(0, 0, 10, 10);
  EXPECT_TRUE(NSContainsRect(r, r));
  EXPECT_TRUE(NSContainsRect(r, NSMakeRect(0, 0, 10, 0.5)));
  EXPECT_FALSE(NSContainsRect(r, NSMakeRect(5, 5, 0, 0)));  // an empty rectangle is contained nowhere
  EXPECT_FALSE(NSContainsRect(r, NSMakeRect(5, 5, 5.5, 1)));
  EXPECT_EQ(text(NSInsetRect(r, 2, 3)), "{{2, 3}, {6, 4}}");
  EXPECT_EQ(text(NSInsetRect(r, -1, -1)), "{{-1, -1}, {12, 12}}");
  EXPECT_EQ(text(NSOffsetRect(r, 5, -5)), "{{5, -5}, {10, 10}}");
  // The far edges round up separately from the origin: 0.5 + 1 = 1.5 → 2.
  EXPECT_EQ(text(NSIntegralRect(NSMakeRect(0.5, -0.5, 1, 1))), "{{0, -1}, {2, 2}}");
  EXPECT_EQ(text(NSIntegralRect(NSMakeRect(0.5, 0.5, 0, 3))), "{{0, 0}, {0, 0}}");
}

TEST(NSGeometry, TextsReadBackExactly) {
  struct Row {
    const char* name;
    QString text;
    const char* expected;
  };
  const Row rows[] = {
      {"range", NSStringFromRange({1, 2}), "{1, 2}"},
      {"not-found range", NSStringFromRange({uint64_t(NSNotFound), 0}), "{9223372036854775807, 0}"},
      {"whole numbers stay short", NSStringFromRect(NSMakeRect(0, 0, 10, 20)), "{{0, 0}, {10, 20}}"},
      {"halves and signs", NSStringFromPoint({1.5, -2}), "{1.5, -2}"},
      // 17 significant digits, so the text names the exact double.
      {"inexact decimal", NSStringFromSize({0.1, 1e20}), "{0.10000000000000001, 1e+20}"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.text.toStdString(), row.expected);
  }
}

}  // namespace
