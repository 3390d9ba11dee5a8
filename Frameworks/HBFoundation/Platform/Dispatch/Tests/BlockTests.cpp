// Block: inline versus heap storage, and that every capture is destroyed exactly once.
#include "HBFoundation/Platform/Dispatch/Block.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace {

// Counts live copies of a capture, so a leak or a double destruction shows.
struct Tracked {
  explicit Tracked(int* live) : live(live) { ++*live; }
  Tracked(const Tracked& other) : live(other.live) { ++*live; }
  Tracked(Tracked&& other) noexcept : live(other.live) { ++*live; }
  ~Tracked() { --*live; }
  int* live;
};

// A capture whose move may throw cannot be relocated inside the Block safely.
struct ThrowingMove {
  ThrowingMove() = default;
  ThrowingMove(ThrowingMove&&) noexcept(false) {}
};

struct StorageRow {
  const char* name;
  std::function<dispatch::Block(int* live, int* calls)> make;
  bool isInline;
};

class BlockStorage : public testing::TestWithParam<StorageRow> {};

TEST_P(BlockStorage, RunsAndDestroysCapturesOnceThroughMoves) {
  const StorageRow& row = GetParam();
  int live = 0, calls = 0;
  {
    dispatch::Block first = row.make(&live, &calls);
    EXPECT_EQ(first.isInline(), row.isInline);
    EXPECT_EQ(live, 1);
    dispatch::Block second = std::move(first);
    dispatch::Block third;
    third = std::move(second);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(live, 1);
    third();
    third();
    EXPECT_EQ(calls, 2);
    third = nullptr;  // destroys the capture now, not at scope end
    EXPECT_EQ(live, 0);
  }
  EXPECT_EQ(live, 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, BlockStorage, testing::Values(
    StorageRow{"SmallCapture", [](int* live, int* calls) {
      return dispatch::Block([t = Tracked(live), calls] { ++*calls; });
    }, true},
    StorageRow{"ExactlyInlineSize", [](int* live, int* calls) {
      std::array<char, 32> pad{};  // 32 + Tracked (8) + calls (8) = 48 bytes
      return dispatch::Block([t = Tracked(live), calls, pad] { ++*calls; (void)pad; });
    }, true},
    StorageRow{"OneWordOverInlineSize", [](int* live, int* calls) {
      std::array<char, 40> pad{};
      return dispatch::Block([t = Tracked(live), calls, pad] { ++*calls; (void)pad; });
    }, false},
    StorageRow{"MoveOnlyCapture", [](int* live, int* calls) {
      auto owned = std::make_unique<Tracked>(live);
      return dispatch::Block([owned = std::move(owned), calls] { ++*calls; });
    }, true},
    StorageRow{"ThrowingMoveGoesToHeap", [](int* live, int* calls) {
      return dispatch::Block([t = Tracked(live), calls, m = ThrowingMove()] { ++*calls; });
    }, false}),
    [](const testing::TestParamInfo<StorageRow>& info) { return std::string(info.param.name); });

TEST(Block, MoveAssignmentDestroysThePreviousCapture) {
  int liveA = 0, liveB = 0;
  dispatch::Block a([t = Tracked(&liveA)] {});
  dispatch::Block b([t = Tracked(&liveB)] {});
  a = std::move(b);
  EXPECT_EQ(liveA, 0);
  EXPECT_EQ(liveB, 1);
}

TEST(BlockDeathTest, CallingAnEmptyBlockAborts) {
  dispatch::Block empty;
  EXPECT_DEATH(empty(), "empty dispatch::Block");
}

}  // namespace
