// NSTimer and delayed performers on the manual clock: schedules, missed firings, modes,
// invalidation and cancellation.
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/RunLoop/NSRunLoop.h"
#include "HBFoundation/Platform/RunLoop/NSTimer.h"
#include "HBFoundation/Platform/Testing/HBManualClock.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using HB::Testing::runMainLoopUntil;

// Lets the timer thread and the event loop catch up, then reports whether more fired.
void settle() { runMainLoopUntil([] { return false; }, std::chrono::milliseconds(30)); }

TEST(NSTimer, RepeatingTimerKeepsItsScheduleAndCollapsesMissedFirings) {
  HB::Testing::ManualClock clock;
  std::vector<double> firedAt;
  const double start = NSDate::date()->timeIntervalSinceReferenceDate();
  Ref<NSTimer> timer = NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(1.0, true, [&](Ref<NSTimer>) {
    firedAt.push_back(NSDate::date()->timeIntervalSinceReferenceDate() - start);
  });
  settle();
  EXPECT_TRUE(firedAt.empty());
  clock.advanceSeconds(1.0);
  ASSERT_TRUE(runMainLoopUntil([&] { return firedAt.size() == 1; }));
  clock.advanceSeconds(3.5);  // three firings missed: one happens
  ASSERT_TRUE(runMainLoopUntil([&] { return firedAt.size() == 2; }));
  settle();
  EXPECT_EQ(firedAt.size(), 2u);
  EXPECT_NEAR(timer->fireDate()->timeIntervalSinceReferenceDate() - start, 5.0, 1e-6);  // still on the grid
  timer->invalidate();
  clock.advanceSeconds(2);
  settle();
  EXPECT_EQ(firedAt.size(), 2u);
  EXPECT_FALSE(timer->isValid());
}

TEST(NSTimer, OneShotTimerInvalidatesItselfAndWaitsForItsMode) {
  HB::Testing::ManualClock clock;
  Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
  int fired = 0;
  Ref<NSTimer> timer = NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(0.5, false, [&](Ref<NSTimer>) { ++fired; });
  {
    NSRunLoop::ModeScope tracking = loop->pushMode(NSEventTrackingRunLoopMode);
    clock.advanceSeconds(1);
    settle();
    EXPECT_EQ(fired, 0);  // default mode only: held
  }
  ASSERT_TRUE(runMainLoopUntil([&] { return fired == 1; }));
  EXPECT_FALSE(timer->isValid());
}

TEST(NSTimer, SetFireDateMovesAScheduledTimer) {
  HB::Testing::ManualClock clock;
  int fired = 0;
  Ref<NSTimer> timer = NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(10, false, [&](Ref<NSTimer>) { ++fired; });
  timer->setFireDate(NSDate::dateWithTimeIntervalSinceNow(1));
  clock.advanceSeconds(1);
  ASSERT_TRUE(runMainLoopUntil([&] { return fired == 1; }));
}

TEST(NSTimer, DelayedPerformersRunAfterTheirDelayUnlessCancelled) {
  HB::Testing::ManualClock clock;
  Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
  QStringList log;
  loop->performBlockAfterDelayModes([&] { log << u"block"_qs; }, 2, {NSDefaultRunLoopMode.string()});
  Id target = Id(u"target"_qs);
  loop->performSelectorTargetArgumentAfterDelayModes(HB_SEL("length"), target, nullptr, 1,
                                                     {NSDefaultRunLoopMode.string()});
  loop->cancelDelayedPerformsWithTarget(target, nullptr, nullptr, true);
  clock.advanceSeconds(1.5);
  settle();
  EXPECT_TRUE(log.isEmpty());
  clock.advanceSeconds(1);
  ASSERT_TRUE(runMainLoopUntil([&] { return log.size() == 1; }));
}

}  // namespace

namespace {

// Counts the arguments it was sent by selector.
class TestPerformTarget : public NSObject {
  HB_OBJECT(TestPerformTarget, NSObject)
public:
  void bump(const Id& argument) { received << NS::description(argument); }
  QStringList received;

protected:
  TestPerformTarget() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(TestPerformTarget, NSObject) { HB_METHOD(b, "bump:", TestPerformTarget, bump); }

namespace {

TEST(NSTimer, ObjectPerformsAfterDelayAndCancelByArgument) {
  HB::Testing::ManualClock clock;
  Ref<TestPerformTarget> target = TestPerformTarget::alloc();
  target->performSelectorWithObjectAfterDelay(HB_SEL("bump:"), u"a"_qs, 1);
  target->performSelectorWithObjectAfterDelay(HB_SEL("bump:"), u"b"_qs, 1);
  NSObject::cancelPreviousPerformRequestsWithTargetSelectorObject(target, HB_SEL("bump:"), u"b"_qs);
  clock.advanceSeconds(1);
  ASSERT_TRUE(runMainLoopUntil([&] { return target->received.size() == 1; }));
  settle();
  EXPECT_EQ(target->received, QStringList{u"a"_qs});
  target->performSelectorWithObjectAfterDelay(HB_SEL("bump:"), u"c"_qs, 1);
  NSObject::cancelPreviousPerformRequestsWithTarget(target);
  clock.advanceSeconds(2);
  settle();
  EXPECT_EQ(target->received.size(), 1);
}

TEST(NSTimer, PerformOnMainThreadFromAnotherThreadWaitsForIt) {
  Ref<TestPerformTarget> target = TestPerformTarget::alloc();
  std::atomic<bool> returned{false};
  std::thread other([&] {
    target->performSelectorOnMainThreadWithObjectWaitUntilDone(HB_SEL("bump:"), u"x"_qs, true);
    returned = true;
  });
  ASSERT_TRUE(runMainLoopUntil([&] { return returned.load(); }));
  other.join();
  EXPECT_EQ(target->received, QStringList{u"x"_qs});
}

}  // namespace
