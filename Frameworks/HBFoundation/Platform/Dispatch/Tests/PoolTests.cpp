// Pool: growth around blocking waits, the order of the priority FIFOs, and waking workers.
#include "HBFoundation/Platform/Dispatch/Pool.h"

#include "HBFoundation/Platform/Dispatch/Pool-Fifo.h"
#include "HBFoundation/Platform/Dispatch/Queue.h"
#include "HBFoundation/Platform/Dispatch/Semaphore.h"
#include "HBFoundation/Platform/Dispatch/Tests/DispatchTestSupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

using dispatch::Pool;
using dispatch::Priority;
using dispatch::Queue;
using dispatch::QueueRef;
using dispatch::Time;
using DispatchTesting::EventCounter;

// More blocks wait on a semaphore than the pool has threads; the one block that signals can
// only run if the pool grows past the blocked workers.
TEST(Pool, BlockingWaitsLetThePoolGrow) {
  const int waiters = std::min(Pool::shared().threadCount() + 4, Pool::kMaxThreads - 1);
  const dispatch::SemaphoreRef semaphore = dispatch::Semaphore::create(0);
  EventCounter waiting, done;
  for (int i = 0; i < waiters; ++i) {
    Queue::global()->async([&] {
      waiting.add();
      semaphore->wait(Time::distantFuture());
      done.add();
    });
  }
  ASSERT_TRUE(waiting.waitFor(waiters));
  Queue::global()->async([&] {
    for (int i = 0; i < waiters; ++i) semaphore->signal();
  });
  EXPECT_TRUE(done.waitFor(waiters));
  EXPECT_LE(Pool::shared().threadCount(), Pool::kMaxThreads);
}

// Holds every worker in a wait the pool does not know about (so it does not grow), until
// grant() frees some; the rest are freed when the occupation ends. Before it waits, each
// occupying block runs `first`. Waiting for every worker to be occupied fails only when run
// with other tests in one process and a worker grown by an earlier test leaves meanwhile;
// ctest runs each test in a fresh process with the base thread count.
struct Occupation {
  std::mutex mutex;
  std::condition_variable changed;
  int permits = 0;
  EventCounter occupied, freed;
  int workers = Pool::shared().threadCount();

  explicit Occupation(const std::function<void()>& first = [] {}) {
    for (int i = 0; i < workers; ++i) {
      Pool::shared().submit(Priority::High, [this, first] {
        first();
        occupied.add();
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return permits > 0; });
        --permits;
        lock.unlock();
        freed.add();
      });
    }
  }
  void grant(int count) {
    {
      std::lock_guard lock(mutex);
      permits += count;
    }
    changed.notify_all();
  }
  ~Occupation() {  // the workers use this frame until they are freed
    grant(workers);
    EXPECT_TRUE(freed.waitFor(workers));
  }
};

// Occupies every worker, queues low, default and high work, then frees one worker: it must
// take them highest first.
TEST(Pool, HigherPriorityRunsFirst) {
  Occupation occupation;
  ASSERT_TRUE(occupation.occupied.waitFor(occupation.workers));
  std::vector<Priority> order;  // appended under occupation.mutex
  EventCounter ran;
  for (const Priority priority : {Priority::Low, Priority::Default, Priority::High}) {
    Pool::shared().submit(priority, [&, priority] {
      std::lock_guard lock(occupation.mutex);
      order.push_back(priority);
      ran.add();
    });
  }
  occupation.grant(1);
  ASSERT_TRUE(ran.waitFor(3));
  std::lock_guard lock(occupation.mutex);
  EXPECT_EQ(order, (std::vector<Priority>{Priority::High, Priority::Default, Priority::Low}));
}

// A concurrent queue runs at its global target's priority, or at that of the queue it targets.
TEST(Pool, ConcurrentQueuesRunAtTheirTargetsPriority) {
  Occupation occupation;
  ASSERT_TRUE(occupation.occupied.waitFor(occupation.workers));
  const QueueRef low = Queue::createConcurrent("low"), plain = Queue::createConcurrent("plain"),
                 middle = Queue::createConcurrent("middle"),
                 chained = Queue::createConcurrent("chained"),
                 high = Queue::createConcurrent("high");
  low->setTargetQueue(Queue::global(Priority::Low));
  high->setTargetQueue(Queue::global(Priority::High));
  chained->setTargetQueue(middle);
  middle->setTargetQueue(Queue::global(Priority::High));  // after: chained follows it
  std::vector<QString> order;  // appended under occupation.mutex
  EventCounter ran;
  for (const QueueRef& queue : {low, plain, chained, high}) {
    queue->async([&, label = queue->label()] {
      std::lock_guard lock(occupation.mutex);
      order.push_back(label);
      ran.add();
    });
  }
  occupation.grant(1);
  ASSERT_TRUE(ran.waitFor(4));
  std::lock_guard lock(occupation.mutex);
  EXPECT_EQ(order, (std::vector<QString>{"chained", "high", "plain", "low"}));
}

// Blocks go to one concurrent queue from the workers themselves and from plain threads, more
// than the pool's ring holds; one freed worker then starts them in the order each submitter
// made them.
TEST(Pool, OneFreeWorkerStartsEverySubmittersBlocksInOrder) {
  const QueueRef queue = Queue::createConcurrent("order");
  const int perSubmitter = int(dispatch::PoolFifo::kCapacity) / 2;
  std::mutex mutex;
  std::vector<std::pair<int, int>> started;  // {submitter, sequence}, under mutex
  EventCounter ran;
  auto submitFrom = [&](int submitter) {
    for (int i = 0; i < perSubmitter; ++i) {
      queue->async([&, submitter, i] {
        std::lock_guard lock(mutex);
        started.emplace_back(submitter, i);
        ran.add();
      });
    }
  };
  std::atomic<int> nextWorker{0};
  Occupation occupation([&] { submitFrom(nextWorker.fetch_add(1)); });
  ASSERT_TRUE(occupation.occupied.waitFor(occupation.workers));
  const int workers = occupation.workers;
  std::thread a([&] { submitFrom(workers); }), b([&] { submitFrom(workers + 1); });
  a.join();
  b.join();
  const int submitters = workers + 2;
  occupation.grant(1);
  ASSERT_TRUE(ran.waitFor(int64_t(submitters) * perSubmitter, std::chrono::seconds(30)));
  std::vector<int> next(submitters, 0);
  std::lock_guard lock(mutex);
  for (const auto& [submitter, sequence] : started) {
    ASSERT_EQ(sequence, next[submitter]) << "submitter " << submitter;
    ++next[submitter];
  }
}

// Submissions spaced out so workers keep moving between spinning and sleeping: every block
// must run, none waiting for a later submission to wake a worker.
TEST(Pool, SpacedSubmissionsAreNeverMissed) {
  EventCounter ran;
  for (int i = 0; i < 1000; ++i) {
    Queue::global()->async([&] { ran.add(); });
    ASSERT_TRUE(ran.waitFor(i + 1)) << "block " << i << " did not run";
    if (i % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(i % 200));
  }
#if HB_DEBUG_CHECKS
  Pool::shared().checkState();
#endif
}

// A burst from a plain thread while every worker sleeps: each block waits for all to have
// started, so every base worker must be woken.
TEST(Pool, EveryWorkerJoinsABurst) {
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // let the workers fall asleep
  const int blocks = Pool::shared().baseThreadCount();
  EventCounter started, finished;
  std::atomic<bool> allMet{true};
  for (int i = 0; i < blocks; ++i) {
    Queue::global()->async([&] {
      started.add();
      if (!started.waitFor(blocks)) allMet = false;
      finished.add();
    });
  }
  ASSERT_TRUE(finished.waitFor(blocks, std::chrono::seconds(10)));
  EXPECT_TRUE(allMet);
}

}  // namespace
