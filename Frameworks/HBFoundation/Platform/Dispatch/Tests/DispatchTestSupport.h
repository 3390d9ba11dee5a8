// DispatchTestSupport: real-time-bounded waits for dispatch tests that move a manual clock.
#pragma once

#include "HBFoundation/Platform/Dispatch/Queue.h"
#include "HBFoundation/Platform/Dispatch/TimerThread.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace DispatchTesting {

// Counts events from any thread. Tests wait for a count with a bound in real time: the dispatch
// core's own waits follow the process clock, which these tests hold still and move by hand.
class EventCounter {
public:
  void add(int64_t events = 1) {
    std::lock_guard lock(mutex_);
    count_ += events;
    changed_.notify_all();
  }
  int64_t value() const {
    std::lock_guard lock(mutex_);
    return count_;
  }
  // True once the count reached `count`; false after `bound` of real time (the test fails).
  bool waitFor(int64_t count, std::chrono::milliseconds bound = std::chrono::seconds(5)) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return count_ >= count; });
  }

private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  int64_t count_ = 0;
};

// After moving a manual clock: lets the timer thread fire what is due, then lets the serial
// queue run what the firings submitted, so a test can assert exactly what ran.
inline void settle(const dispatch::QueueRef& serialQueue) {
  dispatch::TimerThread::shared().flush();
  serialQueue->sync([] {});
}

constexpr int64_t kMillisecond = 1'000'000;

}  // namespace DispatchTesting
