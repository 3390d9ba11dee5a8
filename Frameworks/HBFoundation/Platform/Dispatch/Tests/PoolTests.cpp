// Pool: growth around blocking waits and the order of the priority FIFOs.
#include "HBFoundation/Platform/Dispatch/Pool.h"

#include "HBFoundation/Platform/Dispatch/Queue.h"
#include "HBFoundation/Platform/Dispatch/Semaphore.h"
#include "HBFoundation/Platform/Dispatch/Tests/DispatchTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

using dispatch::Pool;
using dispatch::Priority;
using dispatch::Queue;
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

// Occupies every worker with a wait the pool does not know about (so it does not grow), queues
// low, default and high work, then frees one worker: it must take them highest first.
TEST(Pool, HigherPriorityRunsFirst) {
  struct Occupation {
    std::mutex mutex;
    std::condition_variable changed;
    int permits = 0;
    EventCounter occupied, freed;
    int workers = Pool::shared().threadCount();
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
  } occupation;
  for (int i = 0; i < occupation.workers; ++i) {
    Pool::shared().submit(Priority::High, [&occupation] {
      occupation.occupied.add();
      std::unique_lock lock(occupation.mutex);
      occupation.changed.wait(lock, [&] { return occupation.permits > 0; });
      --occupation.permits;
      lock.unlock();
      occupation.freed.add();
    });
  }
  // Fails only when run with other tests in one process and a worker grown by an earlier test
  // leaves meanwhile; ctest runs each test in a fresh process with the base thread count.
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

}  // namespace
