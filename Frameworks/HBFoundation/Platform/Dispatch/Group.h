// Group: counts outstanding work so a caller can wait for, or be told of, its end.
#pragma once

#include "HBFoundation/Platform/Dispatch/Block.h"
#include "HBFoundation/Platform/Dispatch/Object.h"
#include "HBFoundation/Platform/Dispatch/Time.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace dispatch {

// enter() and leave() pair up; leave() past zero is a caller bug and aborts. Each time the
// count falls to zero, waiters return and the blocks given to notify() are submitted. While the
// count is above zero the group keeps itself alive. Thread-safe.
class Group final : public Object {
public:
  static GroupRef create();

  void enter();
  void leave();

  // Enters, submits block to queue, leaves after it ran.
  void async(const QueueRef& queue, Block block);
  // Submits block to queue when the count is next zero (now, if it is zero).
  void notify(const QueueRef& queue, Block block);
  // True once the count is zero; false when the deadline passed first (process clock).
  bool wait(Time deadline);

private:
  Group() = default;

  std::atomic<int64_t> count_{0};
  std::mutex mutex_;
  std::condition_variable emptied_;
  uint64_t generation_ = 0;                         // guarded: times the count fell to zero
  std::vector<std::pair<QueueRef, Block>> notifications_;  // guarded
};

}  // namespace dispatch
