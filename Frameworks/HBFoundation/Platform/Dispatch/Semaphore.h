// Semaphore: a counting semaphore whose waits follow the process clock.
#pragma once

#include "HBFoundation/Platform/Dispatch/Object.h"
#include "HBFoundation/Platform/Dispatch/Time.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace dispatch {

// wait() takes one unit, waiting until signal() adds one or the deadline passes. Waiting
// threads are woken in no particular order. A pool thread waiting here counts as blocked
// (Pool::BlockingScope), so the pool may grow; to wait for outside events use sources instead.
// Thread-safe.
class Semaphore final : public Object {
public:
  static SemaphoreRef create(int64_t value);  // value >= 0

  // True when a waiting thread was woken.
  bool signal();
  // True when a unit was taken; false when the deadline passed first.
  bool wait(Time deadline);

private:
  explicit Semaphore(int64_t value) : value_(value) {}

  std::mutex mutex_;
  std::condition_variable signalled_;
  int64_t value_;     // guarded by mutex_: units available
  int64_t waiters_ = 0;  // guarded by mutex_
};

}  // namespace dispatch
