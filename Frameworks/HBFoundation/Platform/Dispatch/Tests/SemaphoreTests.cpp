// Semaphore: units, and waits that end by signal or by deadline on the manual clock.
#include "HBFoundation/Platform/Dispatch/Semaphore.h"

#include "HBFoundation/Platform/Dispatch/Queue.h"
#include "HBFoundation/Platform/Dispatch/Tests/DispatchTestSupport.h"
#include "HBFoundation/Platform/Testing/HBManualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace {

using dispatch::Semaphore;
using dispatch::SemaphoreRef;
using dispatch::Time;
using DispatchTesting::kMillisecond;

struct WaitRow {
  const char* name;
  int64_t initialValue;
  std::function<Time()> deadline;
  // Done on the test thread while another thread waits (the wait may not have begun yet).
  std::function<void(HB::Testing::ManualClock&, Semaphore&)> meanwhile;
  bool taken;
};

TEST(Semaphore, WaitEndsBySignalOrDeadline) {
  const WaitRow rows[] = {
      {"unit available, deadline passed", 1, [] { return Time(); }, nullptr, true},
      {"no unit, deadline passed", 0, [] { return Time(); }, nullptr, false},
      {"host deadline reached by the clock", 0, [] { return Time::afterHost(500 * kMillisecond); },
       [](auto& clock, auto&) { clock.advance(500 * kMillisecond); }, false},
      {"wall deadline reached by the clock", 0, [] { return Time::afterWall(500 * kMillisecond); },
       [](auto& clock, auto&) { clock.advance(500 * kMillisecond); }, false},
      {"signal before the deadline", 0, [] { return Time::afterHost(500 * kMillisecond); },
       [](auto& clock, auto& semaphore) {
         clock.advance(499 * kMillisecond);
         semaphore.signal();
       }, true},
      {"no deadline, signal", 0, [] { return Time::distantFuture(); },
       [](auto& clock, auto& semaphore) {
         clock.advance(3600'000 * kMillisecond);
         semaphore.signal();
       }, true},
  };
  for (const WaitRow& row : rows) {
    SCOPED_TRACE(row.name);
    HB::Testing::ManualClock clock;
    const SemaphoreRef semaphore = Semaphore::create(row.initialValue);
    const Time deadline = row.deadline();  // before the clock moves
    std::atomic<int> taken{-1};
    std::thread waiter([&] { taken = semaphore->wait(deadline); });
    if (row.meanwhile) row.meanwhile(clock, *semaphore);
    waiter.join();
    EXPECT_EQ(taken.load(), row.taken ? 1 : 0);
  }
}

TEST(Semaphore, EachSignalReleasesOneWaiter) {
  const SemaphoreRef semaphore = Semaphore::create(0);
  constexpr int kWaiters = 8;
  DispatchTesting::EventCounter through;
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i) {
    waiters.emplace_back([&] {
      semaphore->wait(Time::distantFuture());
      through.add();
    });
  }
  for (int i = 0; i < kWaiters; ++i) {
    semaphore->signal();
    EXPECT_TRUE(through.waitFor(i + 1));
    EXPECT_LE(through.value(), i + 1);
  }
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_FALSE(semaphore->wait(Time()));  // every unit was taken once
}

}  // namespace
