// Source: timers on the manual clock: one-shot and repeating, coalesced missed firings,
// suspension, activation and cancellation.
#include "HBFoundation/Platform/Dispatch/Source.h"

#include "HBFoundation/Platform/Dispatch/Queue.h"
#include "HBFoundation/Platform/Dispatch/Semaphore.h"
#include "HBFoundation/Platform/Dispatch/Tests/DispatchTestSupport.h"
#include "HBFoundation/Platform/Testing/HBManualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using dispatch::Queue;
using dispatch::QueueRef;
using dispatch::Source;
using dispatch::SourceRef;
using dispatch::Time;
using DispatchTesting::kMillisecond;
using DispatchTesting::settle;

// A timer source on a serial queue that records the data of every handler run.
struct TimerFixture {
  HB::Testing::ManualClock clock;
  QueueRef queue = Queue::createSerial("timer");
  SourceRef source = Source::createTimer(queue);
  std::vector<uint64_t> runs;  // touched on the serial queue and after settle() only

  TimerFixture() {
    source->setEventHandler([this] { runs.push_back(source->data()); });
  }
  ~TimerFixture() { source->cancel(); }
  void advance(int64_t milliseconds) {
    clock.advance(milliseconds * kMillisecond);
    settle(queue);
  }
};

struct FiringRow {
  const char* name;
  int64_t intervalMilliseconds;  // 0: one-shot
  std::vector<int64_t> advances;  // milliseconds, each followed by settling
  std::vector<uint64_t> runs;     // data seen by each handler run, in order
};

class SourceTimerFiring : public testing::TestWithParam<FiringRow> {};

// Every row starts the timer 100 ms ahead.
TEST_P(SourceTimerFiring, HandlerRunsAndData) {
  const FiringRow& row = GetParam();
  TimerFixture fixture;
  fixture.source->setTimer(Time::afterHost(100 * kMillisecond),
                           row.intervalMilliseconds ? row.intervalMilliseconds * kMillisecond
                                                    : Source::kOneShot,
                           0);
  fixture.source->resume();
  for (const int64_t step : row.advances) fixture.advance(step);
  EXPECT_EQ(fixture.runs, row.runs);
}

INSTANTIATE_TEST_SUITE_P(Rows, SourceTimerFiring, testing::Values(
    FiringRow{"OneShotBeforeDeadline", 0, {99}, {}},
    FiringRow{"OneShotFiresOnceOnly", 0, {100, 100, 1000}, {1}},
    FiringRow{"RepeatingEachInterval", 50, {100, 50, 50}, {1, 1, 1}},
    FiringRow{"RepeatingBetweenTicks", 50, {100, 49, 1}, {1, 1}},
    // Missed firings coalesce into one run whose data counts them: 100, 150, 200, 250.
    FiringRow{"MissedFiringsCoalesce", 50, {275}, {4}},
    FiringRow{"ScheduleKeepsItsPhaseAfterMissing", 50, {275, 24, 1}, {4, 1}}),
    [](const testing::TestParamInfo<FiringRow>& info) { return std::string(info.param.name); });

TEST(Source, NothingFiresBeforeTheFirstResume) {
  TimerFixture fixture;
  fixture.source->setTimer(Time::afterHost(10 * kMillisecond), 10 * kMillisecond, 0);
  fixture.advance(100);
  EXPECT_TRUE(fixture.runs.empty());
  fixture.source->resume();  // activation arms the timer; its start passed long ago
  fixture.advance(0);
  ASSERT_EQ(fixture.runs.size(), 1u);
}

TEST(Source, SuspendedSourceHoldsFiringsAndDeliversThemOnResume) {
  TimerFixture fixture;
  fixture.source->setTimer(Time::afterHost(100 * kMillisecond), 100 * kMillisecond, 0);
  fixture.source->resume();
  fixture.advance(100);
  fixture.source->suspend();
  fixture.advance(300);
  EXPECT_EQ(fixture.runs, std::vector<uint64_t>{1});
  fixture.source->resume();
  fixture.advance(0);
  EXPECT_EQ(fixture.runs, (std::vector<uint64_t>{1, 3}));
}

TEST(Source, WallTimerFollowsTheWallClock) {
  TimerFixture fixture;
  fixture.source->setTimer(Time::afterWall(100 * kMillisecond), Source::kOneShot, 0);
  fixture.source->resume();
  fixture.advance(99);
  EXPECT_TRUE(fixture.runs.empty());
  fixture.advance(1);
  EXPECT_EQ(fixture.runs, std::vector<uint64_t>{1});
}

TEST(Source, CancelHandlerRunsOnceAndNoEventFollowsCancel) {
  TimerFixture fixture;
  DispatchTesting::EventCounter cancelled;
  fixture.source->setCancelHandler([&] { cancelled.add(); });
  fixture.source->setTimer(Time::afterHost(10 * kMillisecond), 10 * kMillisecond, 0);
  fixture.source->resume();
  fixture.advance(10);
  std::vector<std::thread> cancellers;
  for (int i = 0; i < 8; ++i) cancellers.emplace_back([&] { fixture.source->cancel(); });
  for (std::thread& canceller : cancellers) canceller.join();
  EXPECT_TRUE(fixture.source->isCancelled());
  fixture.advance(1000);
  ASSERT_TRUE(cancelled.waitFor(1));
  fixture.queue->sync([] {});
  EXPECT_EQ(cancelled.value(), 1);
  EXPECT_EQ(fixture.runs, std::vector<uint64_t>{1});
}

// On a concurrent target the cancel handler must still wait for a running event handler.
TEST(Source, CancelHandlerWaitsForTheRunningEventHandler) {
  HB::Testing::ManualClock clock;
  const SourceRef source = Source::createTimer(Queue::createConcurrent("cancel-order"));
  const dispatch::SemaphoreRef release = dispatch::Semaphore::create(0);
  DispatchTesting::EventCounter inHandler, cancelled;
  std::atomic<bool> handlerDone{false}, cancelAfterHandler{false};
  source->setEventHandler([&] {
    inHandler.add();
    release->wait(Time::distantFuture());
    handlerDone = true;
  });
  source->setCancelHandler([&] {
    cancelAfterHandler = handlerDone.load();
    cancelled.add();
  });
  source->setTimer(Time::afterHost(kMillisecond), Source::kOneShot, 0);
  source->resume();
  clock.advance(kMillisecond);
  ASSERT_TRUE(inHandler.waitFor(1));
  source->cancel();
  EXPECT_EQ(cancelled.value(), 0);  // certain: the handler is held on the semaphore
  release->signal();
  ASSERT_TRUE(cancelled.waitFor(1));
  EXPECT_TRUE(cancelAfterHandler);
}

TEST(Source, ResettingTheTimerReplacesTheSchedule) {
  TimerFixture fixture;
  fixture.source->setTimer(Time::afterHost(100 * kMillisecond), Source::kOneShot, 0);
  fixture.source->resume();
  fixture.source->setTimer(Time::afterHost(300 * kMillisecond), Source::kOneShot, 0);
  fixture.advance(200);
  EXPECT_TRUE(fixture.runs.empty());
  fixture.advance(100);
  EXPECT_EQ(fixture.runs, std::vector<uint64_t>{1});
}

}  // namespace
