// ConcurrentQueue: blocks side by side, barriers (async and sync), suspension.
#include "HBFoundation/Platform/Dispatch/Group.h"
#include "HBFoundation/Platform/Dispatch/Pool.h"
#include "HBFoundation/Platform/Dispatch/Queue.h"
#include "HBFoundation/Platform/Dispatch/Semaphore.h"
#include "HBFoundation/Platform/Dispatch/Tests/DispatchTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

namespace {

using dispatch::Queue;
using dispatch::QueueRef;
using dispatch::Time;
using DispatchTesting::EventCounter;

TEST(ConcurrentQueue, BlocksRunSideBySide) {
  const QueueRef queue = Queue::createConcurrent("side-by-side");
  // Each block waits for all the others to have started: only possible if they run together.
  const int blocks = std::min(4, dispatch::Pool::shared().baseThreadCount());
  EventCounter started, finished;
  std::atomic<bool> allMet{true};
  for (int i = 0; i < blocks; ++i) {
    queue->async([&] {
      started.add();
      if (!started.waitFor(blocks)) allMet = false;
      finished.add();
    });
  }
  ASSERT_TRUE(finished.waitFor(blocks));
  EXPECT_TRUE(allMet);
}

struct BarrierRow {
  const char* name;
  bool isSync;
};

class ConcurrentQueueBarrier : public testing::TestWithParam<BarrierRow> {};

// Earlier blocks are held on a semaphore, so "the barrier has not run yet" is certain, not
// a matter of timing; the barrier then checks what ran before it and nothing after it.
TEST_P(ConcurrentQueueBarrier, WaitsForEarlierBlocksAndHoldsBackLaterOnes) {
  const QueueRef queue = Queue::createConcurrent("barrier");
  const dispatch::SemaphoreRef release = dispatch::Semaphore::create(0);
  constexpr int kEarlier = 3, kLater = 20;
  EventCounter earlierStarted, laterDone;
  std::atomic<int> earlierDone{0}, laterStarted{0};
  std::atomic<bool> barrierRan{false}, barrierSawAllEarlier{false}, laterSawBarrier{true};
  for (int i = 0; i < kEarlier; ++i) {
    queue->async([&] {
      earlierStarted.add();
      release->wait(Time::distantFuture());
      ++earlierDone;
    });
  }
  ASSERT_TRUE(earlierStarted.waitFor(kEarlier));
  auto barrier = [&] {
    barrierSawAllEarlier = earlierDone == kEarlier && laterStarted == 0;
    barrierRan = true;
  };
  std::thread syncCaller;
  std::atomic<bool> ranOnCaller{true};
  if (GetParam().isSync) {
    syncCaller = std::thread([&] {
      const std::thread::id caller = std::this_thread::get_id();
      queue->syncBarrier([&] {
        ranOnCaller = std::this_thread::get_id() == caller;
        barrier();
      });
    });
    // The later blocks must be submitted after the barrier, which the caller thread submits at
    // an unknown moment; a barrier on another queue cannot tell, so this row sends none.
  }
  if (!GetParam().isSync) queue->asyncBarrier(barrier);
  for (int i = 0; i < (GetParam().isSync ? 0 : kLater); ++i) {
    queue->async([&] {
      ++laterStarted;
      if (!barrierRan) laterSawBarrier = false;
      laterDone.add();
    });
  }
  EXPECT_FALSE(barrierRan);
  for (int i = 0; i < kEarlier; ++i) release->signal();
  if (syncCaller.joinable()) syncCaller.join();
  ASSERT_TRUE(laterDone.waitFor(GetParam().isSync ? 0 : kLater));
  queue->syncBarrier([] {});
  EXPECT_TRUE(ranOnCaller);
  EXPECT_TRUE(barrierRan);
  EXPECT_TRUE(barrierSawAllEarlier);
  EXPECT_TRUE(laterSawBarrier);
}

INSTANTIATE_TEST_SUITE_P(Rows, ConcurrentQueueBarrier,
                         testing::Values(BarrierRow{"AsyncBarrier", false},
                                         BarrierRow{"SyncBarrier", true}),
                         [](const testing::TestParamInfo<BarrierRow>& info) {
                           return std::string(info.param.name);
                         });

// Many plain blocks with a barrier every so often, submitted faster than they run: each barrier
// runs alone, after every block before it and before every block after it.
TEST(ConcurrentQueue, BarriersRunAloneAmongManyBlocks) {
  const QueueRef queue = Queue::createConcurrent("barriers");
  const dispatch::GroupRef group = dispatch::Group::create();
  constexpr int kBlocks = 20'000, kBarrierEvery = 500;
  std::atomic<int> running{0}, finished{0}, barrierFaults{0}, blockFaults{0};
  std::atomic<int> lastBarrier{-1};
  for (int i = 0; i < kBlocks; ++i) {
    if (i % kBarrierEvery == 0) {
      queue->asyncBarrier([&, i] {
        if (running.fetch_add(1) != 0 || finished.load() != i) ++barrierFaults;
        std::this_thread::yield();  // let a wrongly started block show itself
        lastBarrier = i;
        if (running.fetch_sub(1) != 1) ++barrierFaults;
        finished.fetch_add(1);
      });
      continue;
    }
    group->async(queue, [&, i] {
      running.fetch_add(1);
      if (lastBarrier.load() != i - i % kBarrierEvery) ++blockFaults;
      running.fetch_sub(1);
      finished.fetch_add(1);
    });
  }
  queue->syncBarrier([] {});
  EXPECT_TRUE(group->wait(Time::distantFuture()));
  EXPECT_EQ(finished.load(), kBlocks);
  EXPECT_EQ(barrierFaults.load(), 0);
  EXPECT_EQ(blockFaults.load(), 0);
}

TEST(ConcurrentQueue, SyncWhileABarrierWaitsRunsAfterIt) {
  const QueueRef queue = Queue::createConcurrent("sync-after-barrier");
  const dispatch::SemaphoreRef release = dispatch::Semaphore::create(0);
  EventCounter started;
  std::atomic<bool> barrierRan{false};
  queue->async([&] {
    started.add();
    release->wait(Time::distantFuture());
  });
  ASSERT_TRUE(started.waitFor(1));
  queue->asyncBarrier([&] { barrierRan = true; });
  std::atomic<bool> syncSawBarrier{false};
  std::thread caller([&] { queue->sync([&] { syncSawBarrier = barrierRan.load(); }); });
  release->signal();
  caller.join();
  EXPECT_TRUE(syncSawBarrier);
}

TEST(ConcurrentQueue, SuspensionHoldsBackNewBlocksUntilResumed) {
  const QueueRef queue = Queue::createConcurrent("suspend");
  EventCounter ran;
  std::atomic<bool> isResumed{false}, ranEarly{false};
  queue->suspend();
  for (int i = 0; i < 10; ++i) {
    queue->async([&] {
      if (!isResumed) ranEarly = true;
      ran.add();
    });
  }
  dispatch::TimerThread::shared().flush();  // give idle workers time to misbehave
  EXPECT_EQ(ran.value(), 0);
  isResumed = true;
  queue->resume();
  ASSERT_TRUE(ran.waitFor(10));
  EXPECT_FALSE(ranEarly);
}

}  // namespace
