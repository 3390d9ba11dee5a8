// HBDispatchTimer and its main-queue and run-loop forms on the manual clock: debouncing,
// repetition and coalescing, disabling, the class a queue hands out, main-thread delivery in
// event tracking, and that no block runs once cancel has returned.
#include "HBFoundation/GCD/HBDispatchFoundationTimer.h"
#include "HBFoundation/GCD/HBDispatchMainQueueTimer.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Dispatch/Semaphore.h"
#include "HBFoundation/Platform/Dispatch/TimerThread.h"
#include "HBFoundation/Platform/Foundation/NSThread.h"
#include "HBFoundation/Platform/RunLoop/NSRunLoop.h"
#include "HBFoundation/Platform/RunLoop/NSTimer.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBManualClock.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

using HB::Testing::runMainLoopUntil;

// A serial queue and a record of every event block run, with the fireCount it saw.
struct SerialTimerFixture {
  HB::Testing::ManualClock clock;
  Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"timer.tests"_qs);
  std::vector<uint64_t> runs;  // touched on the queue, read after settle()
  Ref<HBDispatchTimer> timer;

  std::function<void()> recorder() {
    return [this] {
      EXPECT_TRUE(queue->isCurrentDispatchQueue());
      runs.push_back(timer->fireCount());
    };
  }
  // Moves the clock, lets due timers fire and the queue run what they submitted.
  void advance(double seconds) {
    clock.advanceSeconds(seconds);
    dispatch::TimerThread::shared().flush();
    queue->synchronouslyDispatchBlock([] {});
  }
  ~SerialTimerFixture() {
    if (timer) timer->cancel();
    queue->synchronouslyDispatchBlock([] {});
  }
};

TEST(HBDispatchTimer, SerialAndGlobalQueuesHandOutThePlainTimer) {
  SerialTimerFixture f;
  f.timer = HBDispatchTimer::enabledSingleShotTimerWithQueueFireIntervalFromNowLeewayUseWallTimeEventBlock(
      ProtoRef<HBDispatchQueueing>(f.queue), 1, 0, false, [] {});
  ASSERT_TRUE(f.timer);
  EXPECT_EQ(f.timer->class_(), HBDispatchTimer::classObject());
  EXPECT_EQ(f.timer->queue().object(), Id(f.queue));
  EXPECT_FALSE(f.timer->isDisabled());
}

// Armed at 0.5 s, re-armed 0.4 s later: one firing, 0.9 s after the start.
TEST(HBDispatchTimer, DebouncingMovesTheSingleFiring) {
  SerialTimerFixture f;
  f.timer = HBDispatchTimer::enabledSingleShotTimerWithQueueFireIntervalFromNowLeewayUseWallTimeEventBlock(
      ProtoRef<HBDispatchQueueing>(f.queue), 0.5, 0, false, f.recorder());
  f.advance(0.4);
  f.timer->setFireIntervalFromNowLeewayUseWallTime(0.5, 0, false);
  f.advance(0.4);
  EXPECT_TRUE(f.runs.empty());
  f.advance(0.1);
  EXPECT_EQ(f.runs, std::vector<uint64_t>{1});
  f.advance(5);
  EXPECT_EQ(f.runs, std::vector<uint64_t>{1});
  // After the firing, the next request arms it again.
  f.timer->setFireIntervalFromNowLeewayUseWallTime(0.2, 0, false);
  f.advance(0.2);
  EXPECT_EQ(f.runs, (std::vector<uint64_t>{1, 1}));
}

TEST(HBDispatchTimer, RepeatingTimerCoalescesMissedFiringsIntoFireCount) {
  SerialTimerFixture f;
  f.timer = HBDispatchTimer::enabledTimerWithQueueStartIntervalFromNowRepetitionIntervalLeewayUseWallTimeEventBlock(
      ProtoRef<HBDispatchQueueing>(f.queue), 1, 1, 0, false, f.recorder());
  f.advance(1);
  f.advance(3.5);  // due at 2, 3 and 4
  f.advance(0.5);
  EXPECT_EQ(f.runs, (std::vector<uint64_t>{1, 3, 1}));
  // Re-arming starts again from the new now.
  f.timer->setStartIntervalFromNowRepetitionIntervalLeewayUseWallTime(2, 1, 0, false);
  f.advance(1.5);
  EXPECT_EQ(f.runs.size(), 3u);
  f.advance(0.5);
  EXPECT_EQ(f.runs.size(), 4u);
}

TEST(HBDispatchTimer, TimerMadeWithInitWithQueueWaitsForEnable) {
  SerialTimerFixture f;
  f.timer = HBDispatchTimer::alloc()->initWithQueue(ProtoRef<HBDispatchQueueing>(f.queue));
  ASSERT_TRUE(f.timer);
  EXPECT_TRUE(f.timer->isDisabled());
  f.timer->setEventBlock(f.recorder());
  f.timer->setFireIntervalFromNowLeewayUseWallTime(0.1, 0, false);
  f.advance(10);
  EXPECT_TRUE(f.runs.empty());
  f.timer->enable();
  f.advance(0);
  EXPECT_EQ(f.runs, std::vector<uint64_t>{1});
}

// A firing that falls due while disabled is delivered once on enable.
TEST(HBDispatchTimer, DisabledTimerDeliversMissedFiringsOnceOnEnable) {
  SerialTimerFixture f;
  f.timer = HBDispatchTimer::enabledTimerWithQueueStartIntervalFromNowRepetitionIntervalLeewayUseWallTimeEventBlock(
      ProtoRef<HBDispatchQueueing>(f.queue), 1, 1, 0, false, f.recorder());
  f.timer->disable();
  f.timer->disable();  // suspends once
  f.advance(3);
  EXPECT_TRUE(f.runs.empty());
  f.timer->enable();
  f.advance(0);
  EXPECT_EQ(f.runs, std::vector<uint64_t>{3});
}

TEST(HBDispatchTimer, CancelRunsTheCancelBlockOnceAndStopsFirings) {
  SerialTimerFixture f;
  f.timer = HBDispatchTimer::enabledTimerWithQueueStartIntervalFromNowRepetitionIntervalLeewayUseWallTimeEventBlock(
      ProtoRef<HBDispatchQueueing>(f.queue), 1, 1, 0, false, f.recorder());
  int cancels = 0;  // on the queue
  f.timer->setCancelBlock([&] {
    EXPECT_TRUE(f.queue->isCurrentDispatchQueue());
    ++cancels;
  });
  f.advance(1);
  f.timer->cancel();
  f.timer->cancel();
  EXPECT_TRUE(f.timer->isCancelled());
  f.advance(5);
  EXPECT_EQ(f.runs, std::vector<uint64_t>{1});
  EXPECT_EQ(cancels, 1);
}

TEST(HBDispatchTimer, WrapperFreedWithoutCancelIsEnabledAndCancelled) {
  SerialTimerFixture f;
  std::atomic<int> cancels{0};
  {
    Ref<HBDispatchTimer> timer = HBDispatchTimer::alloc()->initWithQueue(ProtoRef<HBDispatchQueueing>(f.queue));
    timer->setEventBlock(f.recorder());
    timer->setCancelBlock([&] { ++cancels; });
    timer->setFireIntervalFromNowLeewayUseWallTime(0.1, 0, false);
  }  // still disabled
  f.advance(1);
  EXPECT_EQ(cancels.load(), 1);
  EXPECT_TRUE(f.runs.empty());
}

// A queue whose platform callbacks arrive on a separate native-API queue, as a private-queue
// context's do.
class HBTestContextQueue : public HBSerialDispatchQueue {
  HB_OBJECT(HBTestContextQueue, HBSerialDispatchQueue)
public:
  Ref<HBSerialDispatchQueue> nativeQueue = HBDispatchQueue::serialDispatchQueueWithLabel(u"Native API Queue for test"_qs);
  ProtoRef<HBDispatchQueueing> dispatchQueueForNativeAPIs() override { return ProtoRef<HBDispatchQueueing>(nativeQueue); }

protected:
  HBTestContextQueue() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(HBTestContextQueue, HBSerialDispatchQueue) {}

namespace {

TEST(HBDispatchTimer, FiringsHopFromTheNativeQueueAndStopAtCancelFromTheQueue) {
  HB::Testing::ManualClock clock;
  const Ref<HBTestContextQueue> context = HBTestContextQueue::alloc();
  context->initWithUnderlyingObject(dispatch::Queue::createSerial(u"context"_qs));
  std::atomic<int> runs{0}, runsOnContext{0};
  const Ref<HBDispatchTimer> timer =
      HBDispatchTimer::enabledSingleShotTimerWithQueueFireIntervalFromNowLeewayUseWallTimeEventBlock(
          ProtoRef<HBDispatchQueueing>(context), 1, 0, false, [&] {
            ++runs;
            if (context->isCurrentDispatchQueue()) ++runsOnContext;
          });
  clock.advanceSeconds(1);
  dispatch::TimerThread::shared().flush();
  context->nativeQueue->synchronouslyDispatchBlock([] {});  // the hop into the context has returned
  EXPECT_EQ(runs.load(), 1);
  EXPECT_EQ(runsOnContext.load(), 1);

  // A firing on its way in while the context is busy cancelling does not reach the block.
  timer->setFireIntervalFromNowLeewayUseWallTime(1, 0, false);
  context->synchronouslyDispatchBlock([&] {
    clock.advanceSeconds(1);
    dispatch::TimerThread::shared().flush();  // the native queue now hops (or waits to hop) in
    timer->cancel();
  });
  context->nativeQueue->synchronouslyDispatchBlock([] {});
  context->synchronouslyDispatchBlock([] {});
  EXPECT_EQ(runs.load(), 1);
}

// MARK: Main-queue timers

TEST(HBDispatchMainQueueTimer, CountsOnTheTimerQueueAndFiresOnTheMainThreadWhileTracking) {
  HB::Testing::ManualClock clock;
  std::atomic<int> runs{0};
  std::atomic<bool> onMainThread{false};
  const Ref<HBDispatchTimer> timer =
      HBDispatchTimer::enabledSingleShotTimerWithQueueFireIntervalFromNowLeewayUseWallTimeEventBlock(
          ProtoRef<HBDispatchQueueing>(HBDispatchQueue::mainQueue()), 0.5, 0, false, [&] {
            onMainThread = NSThread::isMainThread();
            ++runs;
          });
  ASSERT_TRUE(timer);
  EXPECT_EQ(timer->class_(), HBDispatchMainQueueTimer::classObject());
  EXPECT_EQ(timer->queue().object(), Id(HBDispatchQueue::mainQueue()->timerQueue()));
  EXPECT_EQ(timer->queue()->dispatchQueueLabel(), u"MainQueueTimer"_qs);
  NSRunLoop::ModeScope tracking = NSRunLoop::mainRunLoop()->pushMode(NSEventTrackingRunLoopMode.string());
  clock.advanceSeconds(0.5);
  EXPECT_TRUE(runMainLoopUntil([&] { return runs.load() == 1; }));
  EXPECT_TRUE(onMainThread);
  timer->cancel();
}

// A firing already handed to the main run loop must not run once the owner, on the main
// thread, has cancelled (and so disposed of what the block uses).
TEST(HBDispatchMainQueueTimer, NoFiringRunsAfterCancelOnTheMainThread) {
  HB::Testing::ManualClock clock;
  std::atomic<int> runs{0};
  const Ref<HBDispatchTimer> timer =
      HBDispatchTimer::enabledTimerWithQueueStartIntervalFromNowRepetitionIntervalLeewayUseWallTimeEventBlock(
          ProtoRef<HBDispatchQueueing>(HBDispatchQueue::mainQueue()), 1, 1, 0, false, [&] { ++runs; });
  clock.advanceSeconds(1);
  dispatch::TimerThread::shared().flush();
  timer->queue()->synchronouslyDispatchBlock([] {});  // the firing is now posted to the main loop
  timer->cancel();
  bool later = false;
  HBDispatchQueue::mainQueue()->asynchronouslyDispatchBlock([&] { later = true; });
  ASSERT_TRUE(runMainLoopUntil([&] { return later; }));
  clock.advanceSeconds(5);
  dispatch::TimerThread::shared().flush();
  timer->queue()->synchronouslyDispatchBlock([] {});
  later = false;
  HBDispatchQueue::mainQueue()->asynchronouslyDispatchBlock([&] { later = true; });
  ASSERT_TRUE(runMainLoopUntil([&] { return later; }));
  EXPECT_EQ(runs.load(), 0);
}

// MARK: Foundation timers

TEST(HBDispatchFoundationTimer, FiresFromTheMainRunLoopAndKeepsItsDateAcrossSuspension) {
  HB::Testing::ManualClock clock;
  int runs = 0;
  const Ref<HBDispatchTimer> timer =
      HBDispatchFoundationTimer::alloc()->initAndEnableWithQueueFireIntervalFromNowLeewayUseWallTimeEventBlock(
          ProtoRef<HBDispatchQueueing>(HBDispatchQueue::mainQueue()), 1, 0, false, [&] { ++runs; });
  EXPECT_EQ(timer->fireCount(), 1u);
  timer->disable();
  clock.advanceSeconds(2);
  bool later = false;
  HBDispatchQueue::mainQueue()->asynchronouslyDispatchBlock([&] { later = true; });
  ASSERT_TRUE(runMainLoopUntil([&] { return later; }));
  EXPECT_EQ(runs, 0);
  timer->enable();  // the date passed while suspended: fires now
  ASSERT_TRUE(runMainLoopUntil([&] { return runs == 1; }));

  int cancels = 0;
  timer->setCancelBlock([&] { ++cancels; });
  timer->setStartIntervalFromNowRepetitionIntervalLeewayUseWallTime(1, 1, 0, false);
  clock.advanceSeconds(1);
  ASSERT_TRUE(runMainLoopUntil([&] { return runs == 2; }));
  timer->cancel();
  timer->cancel();
  EXPECT_EQ(cancels, 1);
  timer->setFireIntervalFromNowLeewayUseWallTime(0.1, 0, false);  // ignored once cancelled
  clock.advanceSeconds(5);
  later = false;
  HBDispatchQueue::mainQueue()->asynchronouslyDispatchBlock([&] { later = true; });
  ASSERT_TRUE(runMainLoopUntil([&] { return later; }));
  EXPECT_EQ(runs, 2);
}

TEST(HBDispatchFoundationTimer, DispatchOnlyOperationsRaise) {
  const Ref<HBDispatchTimer> timer = HBDispatchFoundationTimer::alloc()->initWithQueue(
      ProtoRef<HBDispatchQueueing>(HBDispatchQueue::mainQueue()));
  ASSERT_TRUE(timer);
  EXPECT_TRUE(timer->isDisabled());
  EXPECT_EQ(HB::Testing::raisedName([&] { timer->isCancelled(); }), u"NSInternalInconsistencyException"_qs);
  EXPECT_EQ(HB::Testing::raisedName([&] { timer->data(); }), u"NSInternalInconsistencyException"_qs);
  EXPECT_EQ(HB::Testing::raisedName([&] { timer->underlyingSource(); }), u"NSInternalInconsistencyException"_qs);
}

}  // namespace
