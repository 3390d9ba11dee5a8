// Time: deadlines on both time lines of the manual clock, saturation and the distant future.
#include "HBFoundation/Platform/Dispatch/Time.h"
#include "HBFoundation/Platform/Testing/HBManualClock.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr int64_t kSecond = 1'000'000'000;

TEST(Time, DeadlinesReadTheirOwnTimeLine) {
  HB::Testing::ManualClock clock;
  struct Row {
    const char* name;
    dispatch::Time time;
    dispatch::Time::Kind kind;
    int64_t expected;
  };
  const timespec at{1'700'000'000, 250};
  const Row rows[] = {
      {"afterHost", dispatch::Time::afterHost(2 * kSecond), dispatch::Time::Kind::Host,
       clock.hostNow() + 2 * kSecond},
      {"afterWall", dispatch::Time::afterWall(2 * kSecond), dispatch::Time::Kind::Wall,
       clock.wallNow() + 2 * kSecond},
      {"timespec plus delta", dispatch::Time::wallFromTimespec(&at, 5),
       dispatch::Time::Kind::Wall, 1'700'000'000 * kSecond + 255},
      {"null timespec is wall now", dispatch::Time::wallFromTimespec(nullptr, kSecond),
       dispatch::Time::Kind::Wall, clock.wallNow() + kSecond},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.time.kind(), row.kind);
    EXPECT_EQ(row.time.nanoseconds(), row.expected);
  }
}

TEST(Time, PassesWhenTheClockReachesIt) {
  HB::Testing::ManualClock clock;
  for (auto after : {&dispatch::Time::afterHost, &dispatch::Time::afterWall}) {
    const dispatch::Time deadline = after(kSecond);
    SCOPED_TRACE(int(deadline.kind()));
    EXPECT_EQ(deadline.remaining(), kSecond);
    EXPECT_FALSE(deadline.hasPassed());
    clock.advance(kSecond - 1);
    EXPECT_FALSE(deadline.hasPassed());
    clock.advance(1);
    EXPECT_TRUE(deadline.hasPassed());
  }
}

TEST(Time, DistantFutureNeverPassesAndArithmeticSaturates) {
  HB::Testing::ManualClock clock;
  const dispatch::Time never = dispatch::Time::distantFuture();
  EXPECT_TRUE(never.isDistantFuture());
  EXPECT_EQ(never.remaining(), std::numeric_limits<int64_t>::max());
  EXPECT_TRUE(never.advancedBy(-kSecond).isDistantFuture());  // stays, never becomes a date
  const dispatch::Time huge = dispatch::Time::afterHost(std::numeric_limits<int64_t>::max());
  EXPECT_GT(huge.nanoseconds(), 0);  // no wrap into the past
  clock.advance(kSecond);
  EXPECT_FALSE(huge.hasPassed());
  EXPECT_TRUE(dispatch::Time().hasPassed());  // the default is long past
}

}  // namespace
