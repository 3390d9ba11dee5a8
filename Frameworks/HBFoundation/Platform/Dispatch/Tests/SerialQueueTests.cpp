// SerialQueue: order, mutual exclusion, sync hand-over under contention, suspension, targets.
#include "HBFoundation/Platform/Dispatch/Group.h"
#include "HBFoundation/Platform/Dispatch/Queue.h"
#include "HBFoundation/Platform/Dispatch/Semaphore.h"
#include "HBFoundation/Platform/Dispatch/Tests/DispatchTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using dispatch::Queue;
using dispatch::QueueRef;
using dispatch::Time;
using DispatchTesting::EventCounter;

// Detects two blocks of one serial queue running at once.
struct ExclusionProbe {
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  void enter() {
    if (inside.fetch_add(1) != 0) overlapped = true;
  }
  void leave() { inside.fetch_sub(1); }
};

TEST(SerialQueue, AsyncBlocksRunOneAtATimeInSubmissionOrder) {
  const QueueRef queue = Queue::createSerial("order");
  constexpr int kBlocks = 5000;  // more than a drain batch, so drains resubmit themselves
  std::vector<int> order;        // touched only by the queue's blocks: no lock on purpose
  ExclusionProbe probe;
  EventCounter done;
  for (int i = 0; i < kBlocks; ++i) {
    queue->async([&, i] {
      probe.enter();
      order.push_back(i);
      probe.leave();
      done.add();
    });
  }
  ASSERT_TRUE(done.waitFor(kBlocks));
  queue->sync([] {});
  EXPECT_FALSE(probe.overlapped);
  ASSERT_EQ(order.size(), size_t(kBlocks));
  for (int i = 0; i < kBlocks; ++i) ASSERT_EQ(order[i], i);
}

TEST(SerialQueue, SyncFromManyThreadsRunsOnTheCallerExclusively) {
  const QueueRef queue = Queue::createSerial("many-sync");
  constexpr int kThreads = 200, kCallsEach = 10;
  ExclusionProbe probe;
  int total = 0;  // guarded by the queue alone
  std::atomic<bool> ranElsewhere{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int c = 0; c < kCallsEach; ++c) {
        const std::thread::id caller = std::this_thread::get_id();
        queue->sync([&] {
          probe.enter();
          if (std::this_thread::get_id() != caller) ranElsewhere = true;
          ++total;
          probe.leave();
        });
        queue->async([&] {  // interleaved asynchronous traffic
          probe.enter();
          ++total;
          probe.leave();
        });
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  queue->sync([] {});
  EXPECT_FALSE(probe.overlapped);
  EXPECT_FALSE(ranElsewhere);
  EXPECT_EQ(total, 2 * kThreads * kCallsEach);
}

// 200 sync callers on pool threads while the queue is held: the pool reaches its cap of 64
// with waiters, so the queue must pass from owner to waiter directly, never via the pool.
TEST(SerialQueue, SyncHandOverSurvivesASaturatedPool) {
  const QueueRef queue = Queue::createSerial("hand-over");
  const dispatch::SemaphoreRef hold = dispatch::Semaphore::create(0);
  EventCounter held, finished;
  queue->async([&] {
    held.add();
    hold->wait(Time::distantFuture());
  });
  ASSERT_TRUE(held.waitFor(1));
  constexpr int kCallers = 200;
  int inside = 0;
  for (int i = 0; i < kCallers; ++i) {
    Queue::global()->async([&] {
      queue->sync([&] { ++inside; });
      finished.add();
    });
  }
  hold->signal();
  ASSERT_TRUE(finished.waitFor(kCallers, std::chrono::seconds(20)));
  queue->sync([] {});
  EXPECT_EQ(inside, kCallers);
}

TEST(SerialQueue, SuspensionHoldsBackBlocksNotYetStarted) {
  const QueueRef queue = Queue::createSerial("suspend");
  EventCounter first, second;
  queue->async([&] {
    queue->suspend();  // the next block is already queued behind this one
    first.add();
  });
  queue->async([&] { second.add(); });
  ASSERT_TRUE(first.waitFor(1));
  EXPECT_EQ(second.value(), 0);  // certain: suspended before its predecessor returned
  queue->resume();
  EXPECT_TRUE(second.waitFor(1));
}

TEST(SerialQueue, QueuesSharingASerialTargetNeverOverlap) {
  const QueueRef target = Queue::createSerial("target");
  const QueueRef a = Queue::createSerial("a"), b = Queue::createSerial("b");
  a->setTargetQueue(target);
  b->setTargetQueue(target);
  ExclusionProbe probe;
  std::vector<int> orderA, orderB;
  constexpr int kBlocks = 300;
  std::vector<std::thread> producers;
  for (const QueueRef& queue : {a, b, target}) {
    producers.emplace_back([&, queue] {
      for (int i = 0; i < kBlocks; ++i) {
        auto body = [&, i, q = queue.get()] {
          probe.enter();
          if (q == a.get()) orderA.push_back(i);
          if (q == b.get()) orderB.push_back(i);
          probe.leave();
        };
        if (i % 3 == 0) {
          queue->sync(body);  // also waits for the target
        } else {
          queue->async(body);
        }
      }
    });
  }
  for (std::thread& producer : producers) producer.join();
  a->sync([] {});
  b->sync([] {});
  target->sync([] {});
  EXPECT_FALSE(probe.overlapped);
  ASSERT_EQ(orderA.size(), size_t(kBlocks));
  ASSERT_EQ(orderB.size(), size_t(kBlocks));
  for (int i = 0; i < kBlocks; ++i) {
    EXPECT_EQ(orderA[i], i);
    EXPECT_EQ(orderB[i], i);
  }
}

TEST(SerialQueueDeathTest, SyncOntoTheRunningQueueAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const QueueRef target = Queue::createSerial("outer");
  const QueueRef inner = Queue::createSerial("inner");
  inner->setTargetQueue(target);
  EXPECT_DEATH(target->sync([&] { target->sync([] {}); }), "sync onto queue \"outer\".*deadlock");
  EXPECT_DEATH(inner->sync([&] { target->sync([] {}); }), "sync onto queue \"outer\".*deadlock");
}

}  // namespace
