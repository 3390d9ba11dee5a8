// HBDispatchQueue and the queueing helpers: the three dispatch kinds by the caller's position,
// the main-thread round trip, wrapper lifetime, disabling and native-API hand-over.
#include "HBFoundation/GCD/HBDispatchGroup.h"
#include "HBFoundation/GCD/HBDispatchMainQueueingHelper.h"
#include "HBFoundation/GCD/HBDispatchPrivateQueueingHelper.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/GCD/HBDispatchMainQueueTimer.h"
#include "HBFoundation/GCD/HBOperationQueue.h"
#include "HBFoundation/Platform/Dispatch/Semaphore.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSThread.h"
#include "HBFoundation/Platform/RunLoop/NSRunLoop.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using HB::Testing::runMainLoopUntil;

// Waits (real time, bounded) for a condition set on another thread.
bool eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 2000 && !condition(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return condition();
}

TEST(HBDispatchQueue, DispatchKindsBehaveByTheCallersPosition) {
  Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"test.kinds"_qs);
  EXPECT_EQ(queue->label(), u"test.kinds"_qs);
  std::atomic<int> step{0};
  std::atomic<bool> dynamicInline{false}, syncInline{false}, asyncLater{false};
  Ref<HBDispatchGroup> group = HBDispatchGroup::alloc()->init();
  group->enter();
  queue->asynchronouslyDispatchBlock([&] {
    EXPECT_TRUE(queue->isCurrentDispatchQueue());
    queue->dynamicallyDispatchBlock([&] { dynamicInline = step == 0; });
    queue->synchronouslyDispatchBlock([&] { syncInline = step == 0; });
    queue->asynchronouslyDispatchBlock([&] {
      asyncLater = step == 1;
      group->leave();
    });
    step = 1;
  });
  ASSERT_TRUE(group->waitWithTimeout(10));
  EXPECT_TRUE(dynamicInline);
  EXPECT_TRUE(syncInline);
  EXPECT_TRUE(asyncLater);
  EXPECT_FALSE(queue->isCurrentDispatchQueue());

  // Dynamic dispatch from elsewhere, and always on a global queue, is asynchronous.
  for (Ref<HBDispatchQueue> q : {Ref<HBDispatchQueue>(queue), HBDispatchQueue::globalDefaultPriorityQueue()}) {
    std::atomic<bool> ran{false};
    bool returnedFirst = false;
    dispatch::SemaphoreRef gate = dispatch::Semaphore::create(0);
    q->dynamicallyDispatchBlock([&] {
      gate->wait(dispatch::Time::distantFuture());
      ran = true;
    });
    returnedFirst = !ran;
    gate->signal();
    EXPECT_TRUE(returnedFirst);
    EXPECT_TRUE(eventually([&] { return ran.load(); }));
  }
  // The synchronous kind on a global queue runs the block before returning.
  bool ranSync = false;
  HBDispatchQueue::globalDefaultPriorityQueue()->withDispatchKindDispatchBlock(HBDispatchKindSynchronous,
                                                                               [&] { ranSync = true; });
  EXPECT_TRUE(ranSync);
  // An unknown kind runs nothing.
  std::atomic<bool> ranUnknown{false};
  queue->withDispatchKindDispatchBlock(HBDispatchKind(3), [&] { ranUnknown = true; });
  queue->synchronouslyDispatchBlock([] {});
  EXPECT_FALSE(ranUnknown);
}

TEST(HBDispatchQueue, SynchronousRoundTripThroughTheMainThreadRunsInline) {
  Ref<HBDispatchMainQueue> main = HBDispatchQueue::mainQueue();
  bool inlineOnMain = false;
  main->synchronouslyDispatchBlock([&] { inlineOnMain = true; });
  EXPECT_TRUE(inlineOnMain);

  Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"test.roundtrip"_qs);
  std::atomic<bool> done{false};
  bool backOnQueueRanOnMain = false;
  queue->asynchronouslyDispatchBlock([&] {
    main->synchronouslyDispatchBlock([&] {
      EXPECT_TRUE(queue->isCurrentDispatchQueue());  // entered from the queue's thread
      queue->synchronouslyDispatchBlock([&] { backOnQueueRanOnMain = NSThread::isMainThread(); });
    });
    done = true;
  });
  ASSERT_TRUE(runMainLoopUntil([&] { return done.load(); }));
  EXPECT_TRUE(backOnQueueRanOnMain);
  EXPECT_EQ(main->synchronouslyEnteredFromThread(), 0u);
}

TEST(HBDispatchQueue, MainQueueBlocksRunInOrderInCommonModesOnly) {
  Ref<HBDispatchMainQueue> main = HBDispatchQueue::mainQueue();
  QStringList log;
  {
    NSRunLoop::ModeScope privateMode = NSRunLoop::mainRunLoop()->pushMode(u"test.private"_qs);
    main->asynchronouslyDispatchBlock([&] { log << u"a"_qs; });
    main->asynchronouslyDispatchAfterDelayUseWallTimeBlock(0.0, false, [&] { log << u"b"_qs; });
    runMainLoopUntil([] { return false; }, std::chrono::milliseconds(40));
    EXPECT_TRUE(log.isEmpty());
  }
  {
    NSRunLoop::ModeScope tracking = NSRunLoop::mainRunLoop()->pushMode(NSEventTrackingRunLoopMode);
    main->asynchronouslyDispatchAfterDelayUseWallTimeBlock(0.001, false, [&] { log << u"c"_qs; });
    ASSERT_TRUE(runMainLoopUntil([&] { return log.size() == 3; }));
  }
  EXPECT_EQ(log, (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
  EXPECT_EQ(main->dispatchTimerClass(), HBDispatchMainQueueTimer::classObject());
  EXPECT_EQ(main->timerQueue()->label(), u"MainQueueTimer"_qs);
  EXPECT_FALSE(HBDispatchMainQueue::alloc()->initWithLabel(u"x"_qs));
  EXPECT_FALSE(HBDispatchQueue::alloc()->init());
}

TEST(HBDispatchQueue, SynchronousDispatchTimesSeesEveryIndex) {
  for (Ref<HBDispatchQueue> q : {Ref<HBDispatchQueue>(HBDispatchQueue::serialDispatchQueueWithLabel(u"t"_qs)),
                                 Ref<HBDispatchQueue>(HBDispatchQueue::concurrentDispatchQueueWithLabel(u"c"_qs))}) {
    std::atomic<uint64_t> mask{0};
    std::atomic<int> calls{0};
    q->synchronouslyDispatchBlockTimes([&](uint64_t i) { mask |= uint64_t(1) << i, ++calls; }, 3);
    EXPECT_EQ(mask.load(), 0b111u);
    q->synchronouslyDispatchBlockTimes([&](uint64_t) { ++calls; }, 0);
    EXPECT_EQ(calls.load(), 3);
  }
}

TEST(HBDispatchQueue, WrapperLivesUntilItsBlocksRan) {
  dispatch::SemaphoreRef gate = dispatch::Semaphore::create(0);
  WeakRef<HBSerialDispatchQueue> weak;
  {
    Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"test.lifetime"_qs);
    weak = queue;
    queue->asynchronouslyDispatchBlock([gate] { gate->wait(dispatch::Time::distantFuture()); });
  }
  EXPECT_TRUE(weak.lock());
  gate->signal();
  EXPECT_TRUE(eventually([&] { return !weak.lock(); }));
}

TEST(HBDispatchQueue, DisableSuspendsOnceAndEnableResumesOnlyThat) {
  Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"test.disable"_qs);
  queue->enable();  // enabling an enabled queue does nothing (it would resume past zero)
  queue->disable();
  queue->disable();
  EXPECT_TRUE(queue->isDisabled());
  std::atomic<bool> ran{false};
  queue->asynchronouslyDispatchBlock([&] { ran = true; });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(ran);
  queue->enable();
  EXPECT_FALSE(queue->isDisabled());
  EXPECT_TRUE(eventually([&] { return ran.load(); }));
}

TEST(HBDispatchQueue, TimeFromDateSplitsSecondsAndNanoseconds) {
  const dispatch::Time t = HBDispatchTimeFromDate(NSDate::dateWithTimeIntervalSince1970(1.5));
  EXPECT_EQ(t.kind(), dispatch::Time::Kind::Wall);
  EXPECT_EQ(t.nanoseconds(), 1'500'000'000);
}

TEST(HBDispatchQueue, PrivateHelperHandsNativeCallbacksIntoItsQueue) {
  Ref<HBDispatchPrivateQueueingHelper> helper = HBDispatchPrivateQueueingHelper::alloc()->initWithLabel(u"ctx"_qs);
  ProtoRef<HBDispatchQueueing> native = helper->dispatchQueueForNativeAPIs();
  ASSERT_TRUE(native);
  EXPECT_EQ(native->dispatchQueueLabel(), u"Native API Queue for ctx"_qs);
  EXPECT_EQ(helper->dispatchQueueForNativeAPIs(), native);  // made once
  EXPECT_FALSE(helper->isCurrentDispatchQueue());
  bool currentInside = false;
  helper->asCurrentQueuePerformBlock([&] { currentInside = helper->isCurrentDispatchQueue(); });
  EXPECT_TRUE(currentInside);
  EXPECT_FALSE(helper->isCurrentDispatchQueue());
  // callAsynchronouslyDispatchedBlock empties the caller's block while still current.
  auto token = std::make_shared<int>(1);
  std::weak_ptr<int> weakToken = token;
  dispatch::Block block = [token = std::move(token)] {};
  helper->callAsynchronouslyDispatchedBlock(block);
  EXPECT_FALSE(block);
  EXPECT_TRUE(weakToken.expired());

  // A serial queue's native-API queue is itself: the hand-over marks it current.
  Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"q"_qs);
  bool marked = false;
  HBDispatchCallBlockFromNativeAPI(ProtoRef<HBDispatchQueueing>(queue), [&] { marked = queue->isCurrentDispatchQueue(); });
  EXPECT_TRUE(marked);
}

TEST(HBDispatchQueue, MainHelperAndOperationQueue) {
  Ref<HBDispatchMainQueueingHelper> helper = HBDispatchMainQueueingHelper::alloc()->init();
  EXPECT_TRUE(helper->isCurrentDispatchQueue());
  EXPECT_EQ(helper->dispatchQueueForNativeAPIs().object(), Id(HBDispatchQueue::mainQueue()));

  Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"ops"_qs);
  Ref<HBOperationQueue> operations = HBOperationQueue::operationQueueWithUnderlyingDispatchQueue(queue);
  EXPECT_EQ(operations->dispatchQueue(), Ref<HBDispatchQueue>(queue));
  std::vector<int> order;
  for (int i = 0; i < 5; ++i) operations->addOperationWithBlock([&order, i] { order.push_back(i); });
  operations->waitUntilAllOperationsAreFinished();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  bool current = false;
  operations->asCurrentDispatchQueuePerformBlock([&] { current = queue->isCurrentDispatchQueue(); });
  EXPECT_TRUE(current);
}

}  // namespace
