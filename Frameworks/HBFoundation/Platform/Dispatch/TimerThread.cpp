// TimerThread: ordered deadlines on both time lines, woken by the clock's change listener.
#include "HBFoundation/Platform/Dispatch/TimerThread.h"

#include "HBFoundation/Platform/Dispatch/Clock.h"
#include "HBFoundation/Platform/Dispatch/Queue-Internal.h"
#include "HBFoundation/Platform/Dispatch/Thread.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <vector>

namespace dispatch {

namespace {

constexpr int64_t kWallRecheckNanoseconds = 1'000'000'000;
// Far deadlines still wake the thread hourly; it keeps chrono's arithmetic far from overflow.
constexpr int64_t kLongestSleepNanoseconds = 3600'000'000'000;

int64_t saturatingAddUpward(int64_t a, int64_t b) {
  int64_t sum;
  return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<int64_t>::max() : sum;
}

}  // namespace

TimerThread& TimerThread::shared() {
  static TimerThread* thread = new TimerThread;  // immortal, like the pool
  return *thread;
}

TimerThread::TimerThread() {
  Clock::setTimeChangeListener(this, [this] {
    std::lock_guard lock(mutex_);
    ++changes_;
    wake_.notify_one();
  });
  Thread::startDetached("dispatch-timer", [this] { run(); });
}

TimerThread::TimerId TimerThread::schedule(Time deadline, int64_t leewayNanoseconds, Block fire) {
  if (deadline.isDistantFuture()) return 0;
  const int kind = int(deadline.kind());
  const int64_t latest = saturatingAddUpward(deadline.nanoseconds(), std::max<int64_t>(leewayNanoseconds, 0));
  std::lock_guard lock(mutex_);
  const TimerId id = nextId_++;
  entries_.emplace(id, Entry{deadline, latest, std::move(fire)});
  byDeadline_[kind].emplace(deadline.nanoseconds(), id);
  byLatest_[kind].emplace(latest, id);
  ++changes_;
  wake_.notify_one();
  return id;
}

bool TimerThread::cancel(TimerId timer) {
  Block doomed;  // destroyed after unlocking: its captures may call back into us
  std::lock_guard lock(mutex_);
  const auto entry = entries_.find(timer);
  if (entry == entries_.end()) return false;
  doomed = std::move(entry->second.fire);
  eraseLocked(entry);
  return true;
}

void TimerThread::flush() {
  std::unique_lock lock(mutex_);
  const uint64_t pass = ++passesRequested_;
  ++changes_;
  wake_.notify_one();
  passDone_.wait(lock, [&] { return passesDone_ >= pass; });
}

void TimerThread::eraseLocked(std::map<TimerId, Entry>::iterator entry) {
  const int kind = int(entry->second.deadline.kind());
  byDeadline_[kind].erase({entry->second.deadline.nanoseconds(), entry->first});
  byLatest_[kind].erase({entry->second.latest, entry->first});
  entries_.erase(entry);
}

void TimerThread::run() {
  std::unique_lock lock(mutex_);
  std::vector<Block> due;
  for (;;) {
    // Read the request count before the clock, so a flush() sees a pass that read the clock
    // after it was called.
    const uint64_t pass = passesRequested_;
    const uint64_t changesSeen = changes_;
    const Clock& clock = Clock::current();
    const int64_t now[2] = {clock.hostNow(), clock.wallNow()};
    for (int kind = 0; kind < 2; ++kind) {
      while (!byDeadline_[kind].empty() && byDeadline_[kind].begin()->first <= now[kind]) {
        const auto entry = entries_.find(byDeadline_[kind].begin()->second);
        due.push_back(std::move(entry->second.fire));
        eraseLocked(entry);
      }
    }
    if (!due.empty()) {
      lock.unlock();
      for (Block& fire : due) runAsynchronousBlock(fire, nullptr);
      due.clear();
      lock.lock();
      continue;  // fire blocks may have re-armed timers that are due already
    }
    passesDone_ = pass;
    passDone_.notify_all();

    int64_t sleep = std::numeric_limits<int64_t>::max();
    bool hasTimers = false;
    for (int kind = 0; kind < 2; ++kind) {
      if (byLatest_[kind].empty()) continue;
      hasTimers = true;
      sleep = std::min(sleep, byLatest_[kind].begin()->first - now[kind]);
    }
    sleep = std::min(sleep, kLongestSleepNanoseconds);
    if (!byLatest_[int(Time::Kind::Wall)].empty()) sleep = std::min(sleep, kWallRecheckNanoseconds);
    const auto changed = [&] { return changes_ != changesSeen; };
    if (!hasTimers) {
      wake_.wait(lock, changed);
    } else {
      wake_.wait_for(lock, std::chrono::nanoseconds(std::max<int64_t>(sleep, 0)), changed);
    }
  }
}

}  // namespace dispatch
