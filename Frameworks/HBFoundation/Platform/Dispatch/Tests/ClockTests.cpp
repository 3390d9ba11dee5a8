// Clock: the manual clock replaces the process clock and wakes listeners when it moves.
#include "HBFoundation/Platform/Dispatch/Clock.h"
#include "HBFoundation/Platform/Testing/HBManualClock.h"

#include <gtest/gtest.h>

namespace {

TEST(Clock, ManualClockIsCurrentWhileItLivesAndMovesBothTimeLines) {
  const int64_t systemHost = dispatch::Clock::current().hostNow();
  {
    HB::Testing::ManualClock clock;
    EXPECT_EQ(&dispatch::Clock::current(), &clock);
    const int64_t host = clock.hostNow(), wall = clock.wallNow();
    EXPECT_GE(host, systemHost);
    clock.advanceSeconds(1.5);
    EXPECT_EQ(dispatch::Clock::current().hostNow() - host, 1'500'000'000);
    EXPECT_EQ(dispatch::Clock::current().wallNow() - wall, 1'500'000'000);
  }
  EXPECT_EQ(&dispatch::Clock::current(), &dispatch::SystemClock::shared());
}

TEST(Clock, AdvancingNotifiesListenersUntilRemoved) {
  HB::Testing::ManualClock clock;
  int calls = 0;
  const int key = 0;
  dispatch::Clock::setTimeChangeListener(&key, [&] { ++calls; });
  clock.advance(1);
  clock.advance(1);
  dispatch::Clock::setTimeChangeListener(&key, nullptr);
  clock.advance(1);
  EXPECT_EQ(calls, 2);
}

}  // namespace
