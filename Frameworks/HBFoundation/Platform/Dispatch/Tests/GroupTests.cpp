// Group: waiting and notification when the count falls to zero, and timed waits.
#include "HBFoundation/Platform/Dispatch/Group.h"

#include "HBFoundation/Platform/Dispatch/Queue.h"
#include "HBFoundation/Platform/Dispatch/Semaphore.h"
#include "HBFoundation/Platform/Dispatch/Tests/DispatchTestSupport.h"
#include "HBFoundation/Platform/Testing/HBManualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using dispatch::Group;
using dispatch::GroupRef;
using dispatch::Queue;
using dispatch::QueueRef;
using dispatch::Time;
using DispatchTesting::EventCounter;
using DispatchTesting::kMillisecond;

TEST(Group, WaitAndNotifyFollowBlocksOnEveryKindOfQueue) {
  const GroupRef group = Group::create();
  const QueueRef queues[] = {Queue::createSerial("s"), Queue::createConcurrent("c"),
                             Queue::global()};
  constexpr int kPerQueue = 500;
  std::atomic<int> ran{0};
  std::atomic<int> ranWhenNotified{-1};
  EventCounter notified;
  for (const QueueRef& queue : queues) {
    for (int i = 0; i < kPerQueue; ++i) group->async(queue, [&] { ran.fetch_add(1); });
  }
  group->notify(Queue::createSerial("notify"), [&] {
    ranWhenNotified = ran.load();
    notified.add();
  });
  EXPECT_TRUE(group->wait(Time::distantFuture()));
  EXPECT_EQ(ran.load(), 3 * kPerQueue);
  ASSERT_TRUE(notified.waitFor(1));
  EXPECT_EQ(ranWhenNotified.load(), 3 * kPerQueue);
  EXPECT_EQ(notified.value(), 1);
}

TEST(Group, NotifyOnAnEmptyGroupRunsAtOnceAndEmptyWaitReturnsTrue) {
  const GroupRef group = Group::create();
  EventCounter notified;
  group->notify(Queue::global(), [&] { notified.add(); });
  EXPECT_TRUE(notified.waitFor(1));
  EXPECT_TRUE(group->wait(Time()));
}

TEST(Group, TimedWaitFollowsTheManualClock) {
  HB::Testing::ManualClock clock;
  const GroupRef group = Group::create();
  group->enter();
  EXPECT_FALSE(group->wait(Time()));  // deadline already passed: answers at once
  const Time deadline = Time::afterHost(1000 * kMillisecond);
  std::atomic<int> result{-1};
  std::thread waiter([&] { result = group->wait(deadline); });
  clock.advance(1000 * kMillisecond);
  waiter.join();  // would hang if the wait ignored the clock
  EXPECT_EQ(result.load(), 0);

  std::thread secondWaiter([&] { result = group->wait(Time::afterHost(1000 * kMillisecond)); });
  group->leave();
  secondWaiter.join();
  EXPECT_EQ(result.load(), 1);
}

TEST(Group, OutstandingWorkKeepsTheGroupAlive) {
  const dispatch::SemaphoreRef release = dispatch::Semaphore::create(0);
  EventCounter notified;
  {
    const GroupRef group = Group::create();
    group->async(Queue::global(), [&] { release->wait(Time::distantFuture()); });
    group->notify(Queue::global(), [&] { notified.add(); });
  }  // the caller's reference is gone while the block still runs
  release->signal();
  EXPECT_TRUE(notified.waitFor(1));
}

TEST(GroupDeathTest, LeaveWithoutEnterAborts) {
  const GroupRef group = Group::create();
  EXPECT_DEATH(group->leave(), "leave\\(\\) without a matching enter");
}

}  // namespace
