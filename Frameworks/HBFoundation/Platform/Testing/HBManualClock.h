// HBManualClock: a clock that moves only when a test advances it.
#pragma once

#include "HBFoundation/Platform/Dispatch/Clock.h"

#include <atomic>
#include <cstdint>

namespace HB::Testing {

// Installed as the process clock for its lifetime (RAII), so dispatch timers, run-loop timers
// and the current date follow it. Starts at the system clock's current readings. advance()
// may be called from any thread; it wakes whoever waits for a deadline.
class ManualClock final : public dispatch::Clock {
public:
  ManualClock();
  ~ManualClock() override;
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  int64_t hostNow() const override { return host_.load(); }
  int64_t wallNow() const override { return wall_.load(); }

  void advance(int64_t nanoseconds);
  void advanceSeconds(double seconds) { advance(int64_t(seconds * 1e9)); }

private:
  std::atomic<int64_t> host_;
  std::atomic<int64_t> wall_;
  dispatch::Clock* previous_;
};

}  // namespace HB::Testing
