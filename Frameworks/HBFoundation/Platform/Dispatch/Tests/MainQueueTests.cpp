// MainQueue: hand-over from pool threads to the main thread through Qt's event loop, sync,
// order, the replaceable doorbell and the main-thread deadlock guard.
#include "HBFoundation/Platform/Dispatch/MainQueue.h"

#include "HBFoundation/Platform/Dispatch/Group.h"
#include "HBFoundation/Platform/Dispatch/Tests/DispatchTestSupport.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using dispatch::Queue;
using dispatch::QueueRef;
using HB::Testing::runMainLoopUntil;

// Binds the main queue to Qt's event loop for the test and puts back whatever doorbell the
// process had (the run-loop layer installs its own).
class MainQueueTest : public testing::Test {
protected:
  void SetUp() override {
    previous_ = dispatch::setMainQueueDoorbell(nullptr);
    dispatch::bindMainQueueToQtEventLoop();
  }
  void TearDown() override {
    if (previous_) dispatch::setMainQueueDoorbell(std::move(previous_));
  }

private:
  std::function<void()> previous_;
};

TEST_F(MainQueueTest, BlocksFromPoolThreadsRunOnTheMainThreadInOrder) {
  constexpr int kProducers = 4, kBlocksEach = 200;
  std::vector<int> lastSeen(kProducers, -1);  // main thread only
  std::atomic<int> ran{0};
  std::atomic<bool> offMain{false}, outOfOrder{false}, wrongCurrent{false};
  for (int p = 0; p < kProducers; ++p) {
    Queue::global()->async([&, p] {
      for (int i = 0; i < kBlocksEach; ++i) {
        Queue::main()->async([&, p, i] {
          if (!dispatch::isMainThread()) offMain = true;
          if (Queue::current() != Queue::main().get()) wrongCurrent = true;
          if (lastSeen[p] != i - 1) outOfOrder = true;
          lastSeen[p] = i;
          ran.fetch_add(1);
        });
      }
    });
  }
  ASSERT_TRUE(runMainLoopUntil([&] { return ran == kProducers * kBlocksEach; }));
  EXPECT_FALSE(offMain);
  EXPECT_FALSE(outOfOrder);
  EXPECT_FALSE(wrongCurrent);
}

TEST_F(MainQueueTest, SyncFromAPoolThreadWaitsForTheMainThreadAndRethrows) {
  std::atomic<bool> ranOnMain{false}, caught{false}, returnedAfterRun{false};
  std::atomic<bool> done{false};
  Queue::global()->async([&] {
    Queue::main()->sync([&] { ranOnMain = dispatch::isMainThread(); });
    returnedAfterRun = ranOnMain.load();
    try {
      Queue::main()->sync([] { throw std::runtime_error("main"); });
    } catch (const std::runtime_error&) {
      caught = true;
    }
    done = true;
  });
  ASSERT_TRUE(runMainLoopUntil([&] { return done.load(); }));
  EXPECT_TRUE(ranOnMain);
  EXPECT_TRUE(returnedAfterRun);
  EXPECT_TRUE(caught);
}

TEST_F(MainQueueTest, GroupNotifyOnTheMainQueue) {
  const dispatch::GroupRef group = dispatch::Group::create();
  std::atomic<int> ran{0};
  bool notified = false;
  for (int i = 0; i < 50; ++i) group->async(Queue::global(), [&] { ran.fetch_add(1); });
  group->notify(Queue::main(), [&] { notified = ran == 50; });
  EXPECT_TRUE(runMainLoopUntil([&] { return notified; }));
}

// A replacement doorbell (as a run-loop layer installs) is rung once per empty-to-busy change,
// and drainMainQueue() runs what waits.
TEST_F(MainQueueTest, DoorbellRingsOnceUntilDrained) {
  std::atomic<int> rings{0};
  dispatch::setMainQueueDoorbell([&] { rings.fetch_add(1); });
  int ran = 0;
  std::thread producer([&] {
    for (int i = 0; i < 3; ++i) Queue::main()->async([&] { ++ran; });
  });
  producer.join();
  EXPECT_EQ(rings.load(), 1);
  EXPECT_EQ(ran, 0);
  dispatch::drainMainQueue();
  EXPECT_EQ(ran, 3);
  Queue::main()->async([&] { ++ran; });
  EXPECT_EQ(rings.load(), 2);
  dispatch::bindMainQueueToQtEventLoop();  // back to Qt: the waiting block rings it at once
  EXPECT_TRUE(runMainLoopUntil([&] { return ran == 4; }));
}

TEST_F(MainQueueTest, SuspensionHoldsTheMainQueue) {
  int ran = 0;
  Queue::main()->suspend();
  Queue::main()->async([&] { ++ran; });
  dispatch::drainMainQueue();
  EXPECT_EQ(ran, 0);
  Queue::main()->resume();
  EXPECT_TRUE(runMainLoopUntil([&] { return ran == 1; }));
}

TEST(MainQueueDeathTest, SyncFromTheMainThreadAborts) {
  EXPECT_DEATH(Queue::main()->sync([] {}), "main queue from the main thread would deadlock");
}

}  // namespace
