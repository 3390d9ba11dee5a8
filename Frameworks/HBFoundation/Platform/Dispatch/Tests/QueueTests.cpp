// Queue: behaviour shared by every kind of queue: exceptions out of sync, apply, after,
// the current queue and the finalizer.
#include "HBFoundation/Platform/Dispatch/Queue.h"

#include "HBFoundation/Platform/Dispatch/Group.h"
#include "HBFoundation/Platform/Dispatch/Semaphore.h"
#include "HBFoundation/Platform/Dispatch/Tests/DispatchTestSupport.h"
#include "HBFoundation/Platform/Testing/HBManualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using dispatch::Queue;
using dispatch::QueueRef;
using dispatch::Time;
using DispatchTesting::EventCounter;
using DispatchTesting::kMillisecond;

struct QueueKind {
  const char* name;
  std::function<QueueRef()> make;
};

QueueRef serialOnSerialTarget() {
  QueueRef queue = Queue::createSerial("child");
  queue->setTargetQueue(Queue::createSerial("parent"));
  return queue;
}

const QueueKind kQueueKinds[] = {
    {"Serial", [] { return Queue::createSerial("serial"); }},
    {"SerialOnSerialTarget", serialOnSerialTarget},
    {"Concurrent", [] { return Queue::createConcurrent("concurrent"); }},
    {"Global", [] { return Queue::global(dispatch::Priority::High); }},
};

TEST(Queue, ExceptionsPropagateOutOfSyncAndLeaveTheQueueUsable) {
  for (const QueueKind& kind : kQueueKinds) {
    for (const bool barrier : {false, true}) {
      SCOPED_TRACE(std::string(kind.name) + (barrier ? " syncBarrier" : " sync"));
      const QueueRef queue = kind.make();
      Queue* seenCurrent = nullptr;
      auto throwing = [&] {
        seenCurrent = Queue::current();
        throw std::runtime_error("from the block");
      };
      try {
        barrier ? queue->syncBarrier(throwing) : queue->sync(throwing);
        ADD_FAILURE() << "no exception";
      } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "from the block");
      }
      EXPECT_EQ(seenCurrent, queue.get());
      EXPECT_EQ(Queue::current(), nullptr);  // the caller's mark was restored by unwinding
      EventCounter after;
      queue->async([&] { after.add(); });
      bool ranSync = false;
      queue->sync([&] { ranSync = true; });
      EXPECT_TRUE(ranSync);
      EXPECT_TRUE(after.waitFor(1));
    }
  }
}

TEST(Queue, ApplyRunsEveryIndexExactlyOnce) {
  for (const QueueKind& kind : kQueueKinds) {
    for (const size_t iterations : {size_t(0), size_t(1), size_t(7), size_t(10'000)}) {
      SCOPED_TRACE(std::string(kind.name) + " n=" + std::to_string(iterations));
      const QueueRef queue = kind.make();
      std::vector<std::atomic<int>> runs(iterations);
      queue->apply(iterations, [&](size_t index) { runs[index].fetch_add(1); });
      // apply has returned: every index must have run already, none twice.
      for (size_t i = 0; i < iterations; ++i) ASSERT_EQ(runs[i].load(), 1) << "index " << i;
    }
  }
}

TEST(Queue, ApplyOnASerialQueueRunsInOrder) {
  const QueueRef queue = Queue::createSerial("apply-order");
  std::vector<size_t> order;
  queue->apply(100, [&](size_t index) { order.push_back(index); });
  ASSERT_EQ(order.size(), 100u);
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], i);
}

struct AfterRow {
  const char* name;
  std::function<Time()> deadline;  // read after the manual clock is installed
  bool runs;                       // after advancing 1 s
};

TEST(Queue, AfterFollowsTheManualClock) {
  const AfterRow rows[] = {
      {"host", [] { return Time::afterHost(1000 * kMillisecond); }, true},
      {"wall", [] { return Time::afterWall(1000 * kMillisecond); }, true},
      {"already passed", [] { return Time::afterHost(-5 * kMillisecond); }, true},
      {"distant future", [] { return Time::distantFuture(); }, false},
  };
  for (const AfterRow& row : rows) {
    SCOPED_TRACE(row.name);
    HB::Testing::ManualClock clock;
    const QueueRef queue = Queue::createSerial("after");
    EventCounter ran;
    const Time deadline = row.deadline();
    queue->after(deadline, [&] { ran.add(); });
    if (!deadline.hasPassed()) {
      clock.advance(999 * kMillisecond);
      DispatchTesting::settle(queue);
      EXPECT_EQ(ran.value(), 0);
    }
    clock.advance(1 * kMillisecond);
    DispatchTesting::settle(queue);
    EXPECT_EQ(ran.value(), row.runs ? 1 : 0);
  }
}

TEST(Queue, FinalizerRunsWithTheContextAfterTheLastReferenceAndPendingBlocks) {
  static EventCounter finalized;
  static std::atomic<int> seenContext{0};
  int context = 42;
  EventCounter blocks;
  std::atomic<bool> finalizedBeforeBlocks{false};
  {
    QueueRef queue = Queue::createSerial("finalized");
    queue->setContext(&context);
    queue->setFinalizer([](void* c) {
      seenContext = *static_cast<int*>(c);
      finalized.add();
    });
    for (int i = 0; i < 100; ++i) {
      queue->async([&] {
        if (finalized.value() > 0) finalizedBeforeBlocks = true;
        blocks.add();
      });
    }
  }  // the last outside reference goes while blocks are still queued
  ASSERT_TRUE(finalized.waitFor(1));
  EXPECT_EQ(blocks.value(), 100);
  EXPECT_FALSE(finalizedBeforeBlocks);
  EXPECT_EQ(seenContext.load(), 42);
}

TEST(QueueDeathTest, AnExceptionEscapingAnAsyncBlockIsLoggedAndTerminates) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        const QueueRef queue = Queue::createSerial("doomed");
        queue->async([] { throw std::logic_error("nobody catches this"); });
        dispatch::Semaphore::create(0)->wait(Time::distantFuture());
      },
      "nobody catches this.*escaped a block on queue \"doomed\"");
}

}  // namespace
