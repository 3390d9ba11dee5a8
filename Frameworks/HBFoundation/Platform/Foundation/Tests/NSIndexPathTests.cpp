// NSIndexPath: equality, hash and the platform's order (index by index, a prefix first).
#include "HBFoundation/Platform/Foundation/NSIndexPath.h"

#include <gtest/gtest.h>

namespace {

TEST(NSIndexPath, OrderEqualityAndHashAgree) {
  struct Row {
    std::vector<uint64_t> a, b;
    int order;
  };
  const Row rows[] = {
      {{1, 2}, {1, 3}, -1},
      {{1, 2}, {1, 2, 0}, -1},  // a prefix sorts first
      {{2}, {1, 9, 9}, 1},
      {{}, {0}, -1},
      {{4, 5}, {4, 5}, 0},
  };
  for (const Row& row : rows) {
    const Ref<NSIndexPath> a = NSIndexPath::indexPathWithIndexes(row.a), b = NSIndexPath::indexPathWithIndexes(row.b);
    SCOPED_TRACE(a->description().toStdString() + " vs " + b->description().toStdString());
    EXPECT_EQ(a->compare(b), row.order);
    EXPECT_EQ(b->compare(a), -row.order);
    EXPECT_EQ(a->isEqual(b.get()), row.order == 0);
    if (row.order == 0) EXPECT_EQ(a->hash(), b->hash());
  }
  EXPECT_EQ(NSIndexPath::of({1, 4})->description(), u"<NSIndexPath> {length = 2, path = 1 - 4}"_qs);
  EXPECT_EQ(NSIndexPath::of({3})->indexAtPosition(1), uint64_t(INT64_MAX));
}

}  // namespace
