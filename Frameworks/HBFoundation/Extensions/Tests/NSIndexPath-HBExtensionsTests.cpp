// NSIndexPath(HBExtensions): the dotted text form, prefixes and index arithmetic.
#include "HBFoundation/Platform/Foundation/NSIndexPath.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(NSIndexPathHBExtensions, ReadsAndWritesDottedText) {
  const struct {
    const char* text;
    std::vector<uint64_t> indexes;
  } rows[] = {
      {"1.2.3", {1, 2, 3}},
      {"", {0}},          // the empty text is the path of one 0
      {"7", {7}},
      {"1.x.3", {1, 0, 3}},  // a piece without digits gives 0
      {" 4.5abc", {4, 5}},   // as the platform's integer reading
      {"1..2", {1, 0, 2}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    const Ref<NSIndexPath> path = NSIndexPath::indexPathWithString(QString::fromUtf8(row.text));
    EXPECT_EQ(path->indexes(), row.indexes);
  }
  EXPECT_EQ(NSIndexPath::of({1, 2, 3})->asString(), u"1.2.3"_qs);
  EXPECT_EQ(NSIndexPath::alloc()->init()->asString(), u""_qs);
}

TEST(NSIndexPathHBExtensions, PrefixesAndLastIndex) {
  const Ref<NSIndexPath> path = NSIndexPath::of({1, 2, 3});
  EXPECT_TRUE(path->hasPrefix(NSIndexPath::of({1, 2})));
  EXPECT_FALSE(path->hasPrefix(NSIndexPath::of({1, 3})));
  EXPECT_TRUE(path->hasPrefix(NSIndexPath::alloc()->init()));
  EXPECT_TRUE(path->hasPrefix(path));
  EXPECT_FALSE(NSIndexPath::of({1})->hasPrefix(path));  // longer than the receiver
  EXPECT_EQ(path->lastIndex(), 3u);
  EXPECT_EQ(NSIndexPath::alloc()->init()->lastIndex(), uint64_t(INT64_MAX));
}

TEST(NSIndexPathHBExtensions, ArithmeticAnswersTheReceiverWhenNothingChanges) {
  const Ref<NSIndexPath> path = NSIndexPath::of({4, 5, 6});
  EXPECT_EQ(path->indexPathByAddingToLastComponent(-2)->indexes(), (std::vector<uint64_t>{4, 5, 4}));
  EXPECT_EQ(path->indexPathByAddingOffsetPosition(3, 0)->indexes(), (std::vector<uint64_t>{7, 5, 6}));
  EXPECT_EQ(path->indexPathByAddingOffsetPosition(0, 1), path);
  EXPECT_EQ(path->indexPathWithIndexPosition(9, 1)->indexes(), (std::vector<uint64_t>{4, 9, 6}));
  EXPECT_EQ(path->indexPathWithIndexPosition(5, 1), path);
  EXPECT_EQ(path->indexes(), (std::vector<uint64_t>{4, 5, 6}));  // immutable
  const Ref<NSIndexPath> empty = NSIndexPath::alloc()->init();
  EXPECT_EQ(empty->indexPathByAddingToLastComponent(1), empty);
  EXPECT_EQ(HB::Testing::raisedName([&] { path->indexPathWithIndexPosition(1, 3); }), NSRangeException);
}

}  // namespace
