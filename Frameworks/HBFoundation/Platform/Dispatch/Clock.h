// Clock: the one clock that dispatch timers, run-loop timers and the current date read.
#pragma once

#include <cstdint>
#include <functional>

namespace dispatch {

// Nanosecond readings of two time lines: host time (monotonic, never jumps) and wall time
// (nanoseconds since 1970-01-01 UTC). The process has one current clock, the system clock
// unless a test installs a manual one. Readers may run on any thread.
class Clock {
public:
  virtual ~Clock() = default;
  virtual int64_t hostNow() const = 0;
  virtual int64_t wallNow() const = 0;

  // The clock that everything reads; installing nullptr restores the system clock.
  static Clock& current();
  static void setCurrent(Clock* clock);

  // Called (on the thread that moved time) after a manual clock advances or the current
  // clock is replaced, so that whoever waits for a deadline looks again. One listener per
  // key; the timer thread registers itself.
  static void setTimeChangeListener(const void* key, std::function<void()> listener);
  static void notifyTimeChanged();
};

// CLOCK_MONOTONIC and CLOCK_REALTIME.
class SystemClock final : public Clock {
public:
  int64_t hostNow() const override;
  int64_t wallNow() const override;
  static SystemClock& shared();
};

}  // namespace dispatch
