// HBRunLoopSemaphore (signalled before, during and never within a wait) and NSTimer's
// weak-target timers.
#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/GCD/HBRunLoopSemaphore.h"
#include "HBFoundation/GCD/HBTimerTrampoline.h"
#include "HBFoundation/Platform/RunLoop/NSRunLoop.h"
#include "HBFoundation/Platform/RunLoop/NSTimer.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBManualClock.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(HBRunLoopSemaphore, SignalBeforeWaitOnTheWaitingThreadCompletesAtOnce) {
  const Ref<HBRunLoopSemaphore> semaphore = HBRunLoopSemaphore::alloc()->init();
  semaphore->signal();
  EXPECT_TRUE(semaphore->isComplete());
  semaphore->wait();  // returns at once
  EXPECT_TRUE(semaphore->waitWithTimeout(0));
}

TEST(HBRunLoopSemaphore, SignalFromAnotherThreadEndsTheWaitWhileTheLoopKeepsTurning) {
  HB::Testing::ManualClock clock;  // held still: only the signal can end the wait
  const Ref<HBRunLoopSemaphore> semaphore = HBRunLoopSemaphore::alloc()->init();
  bool mainQueueRan = false;
  HBDispatchQueue::mainQueue()->asynchronouslyDispatchBlock([&] {
    mainQueueRan = true;  // the waiting thread's loop runs other work meanwhile
    HBDispatchQueue::globalDefaultPriorityQueue()->asynchronouslyDispatchBlock([semaphore] { semaphore->signal(); });
  });
  EXPECT_TRUE(semaphore->waitWithTimeout(100));
  EXPECT_TRUE(mainQueueRan);
}

TEST(HBRunLoopSemaphore, WaitWithoutSignalEndsAtTheDeadline) {
  HB::Testing::ManualClock clock;
  const Ref<HBRunLoopSemaphore> semaphore = HBRunLoopSemaphore::alloc()->init();
  // Time passes while the loop turns inside the wait.
  HBDispatchQueue::mainQueue()->asynchronouslyDispatchBlock([&] { clock.advanceSeconds(0.2); });
  EXPECT_FALSE(semaphore->waitWithTimeout(0.2));
  EXPECT_FALSE(semaphore->isComplete());
}

class HBTimerTarget : public NSObject {
  HB_OBJECT(HBTimerTarget, NSObject)
public:
  int firings = 0;
  void tick(const Ref<NSTimer>&) { ++firings; }

protected:
  HBTimerTarget() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(HBTimerTarget, NSObject) { HB_METHOD(b, "tick:", HBTimerTarget, tick); }

namespace {

TEST(NSTimerHBFoundation, WeakTargetTimerFiresWhileTheTargetLivesAndThenInvalidatesItself) {
  HB::Testing::ManualClock clock;
  Ref<HBTimerTarget> target = HBTimerTarget::alloc();
  WeakRef<HBTimerTarget> weakTarget(target);
  const Ref<NSTimer> timer = NSTimer::scheduledTimerWithTimeIntervalWeakTargetSelectorUserInfoRepeats(
      1, Id(target), HB_SEL("tick:"), nullptr, true);
  clock.advanceSeconds(1);
  ASSERT_TRUE(HB::Testing::runMainLoopUntil([&] { return target->firings == 1; }));
  target = nullptr;
  EXPECT_FALSE(weakTarget.lock());  // the timer did not keep it
  EXPECT_TRUE(timer->isValid());
  clock.advanceSeconds(1);
  EXPECT_TRUE(HB::Testing::runMainLoopUntil([&] { return !timer->isValid(); }));
}

}  // namespace
