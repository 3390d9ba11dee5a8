// Clock: the replaceable process clock and its change listeners.
#include "HBFoundation/Platform/Dispatch/Clock.h"

#include <atomic>
#include <map>
#include <mutex>
#include <time.h>

namespace dispatch {

namespace {

std::atomic<Clock*> gCurrent{nullptr};

struct Listeners {
  std::mutex mutex;
  std::map<const void*, std::function<void()>> byKey;
};

Listeners& listeners() {
  static Listeners* l = new Listeners;  // immortal: timer threads may outlive static destruction
  return *l;
}

int64_t readClock(clockid_t id) {
  timespec ts{};
  ::clock_gettime(id, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace

Clock& Clock::current() {
  Clock* c = gCurrent.load(std::memory_order_acquire);
  return c ? *c : SystemClock::shared();
}

void Clock::setCurrent(Clock* clock) {
  gCurrent.store(clock, std::memory_order_release);
  notifyTimeChanged();
}

void Clock::setTimeChangeListener(const void* key, std::function<void()> listener) {
  Listeners& l = listeners();
  std::lock_guard lock(l.mutex);
  if (listener) {
    l.byKey[key] = std::move(listener);
  } else {
    l.byKey.erase(key);
  }
}

void Clock::notifyTimeChanged() {
  // Copy first: a listener may take locks that are held while registering.
  std::map<const void*, std::function<void()>> copy;
  {
    Listeners& l = listeners();
    std::lock_guard lock(l.mutex);
    copy = l.byKey;
  }
  for (auto& [key, fn] : copy) fn();
}

int64_t SystemClock::hostNow() const { return readClock(CLOCK_MONOTONIC); }
int64_t SystemClock::wallNow() const { return readClock(CLOCK_REALTIME); }

SystemClock& SystemClock::shared() {
  static SystemClock* clock = new SystemClock;
  return *clock;
}

}  // namespace dispatch
