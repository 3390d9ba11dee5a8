// TimerThread: the one thread that keeps every dispatch deadline.
#pragma once

#include "HBFoundation/Platform/Dispatch/Block.h"
#include "HBFoundation/Platform/Dispatch/Time.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <utility>

namespace dispatch {

// Deadlines ordered by time, one order per time line, read from Clock::current(). The thread
// registers a clock change listener, so a manual clock's advance() (or a clock replacement)
// wakes it at once and due timers fire without any real waiting.
//
// A timer fires on the first pass at or after its deadline; the thread sleeps until the
// earliest deadline plus leeway, and every timer due by then fires in the same pass, which is
// how leeway coalesces wake-ups. Wall timers are checked against the wall clock when the pass
// runs, and the thread looks at least once a second while any exists, so a wall clock step is
// noticed. Fire blocks run on the timer thread itself: they must be short and never block
// (queues use them to submit work). Process-wide, never destroyed; members are thread-safe.
class TimerThread {
public:
  using TimerId = uint64_t;

  static TimerThread& shared();

  // Returns 0 (and drops fire) for a deadline of Time::distantFuture().
  TimerId schedule(Time deadline, int64_t leewayNanoseconds, Block fire);
  // True when the timer was removed before it fired. A fire block already running may still
  // finish after this returns.
  bool cancel(TimerId timer);

  // Returns once a pass that read the clock after this call has fired everything due by then,
  // so a test can advance a manual clock and then assert what did (not) fire.
  void flush();

private:
  struct Entry {
    Time deadline;
    int64_t latest;  // deadline + leeway, on the deadline's time line
    Block fire;
  };
  using Key = std::pair<int64_t, TimerId>;

  TimerThread();
  void run();
  void eraseLocked(std::map<TimerId, Entry>::iterator entry);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable passDone_;
  std::map<TimerId, Entry> entries_;  // all guarded by mutex_
  std::set<Key> byDeadline_[2];       // index = Time::Kind
  std::set<Key> byLatest_[2];
  TimerId nextId_ = 1;
  uint64_t changes_ = 0;         // bumped by anything that may move the next wake-up
  uint64_t passesRequested_ = 0;
  uint64_t passesDone_ = 0;
};

}  // namespace dispatch
