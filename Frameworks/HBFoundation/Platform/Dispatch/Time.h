// Time: a deadline on the host (monotonic) or wall time line of the process clock.
#pragma once

#include <cstdint>
#include <ctime>

namespace dispatch {

// A point in nanoseconds on one of the two time lines of Clock::current(): host time (never
// jumps; what "after N seconds" means) or wall time (follows clock changes; what "at 10:00"
// means). distantFuture() never passes. Arithmetic saturates instead of wrapping. A value type.
class Time {
public:
  enum class Kind : uint8_t { Host, Wall };

  constexpr Time() = default;  // host time 0: long past, so "now" for any wait

  static Time now();  // host
  static Time distantFuture();  // "forever": never passes (Qt reserves the word forever as a macro)
  static Time host(int64_t nanoseconds);  // absolute readings of Clock::hostNow()/wallNow()
  static Time wall(int64_t nanoseconds);
  static Time afterHost(int64_t deltaNanoseconds);
  static Time afterWall(int64_t deltaNanoseconds);
  // Wall time at `when` (nullptr: now) plus delta.
  static Time wallFromTimespec(const timespec* when, int64_t deltaNanoseconds = 0);

  Time advancedBy(int64_t deltaNanoseconds) const;  // distantFuture() stays so

  bool isDistantFuture() const { return nanoseconds_ == kDistantFuture; }
  Kind kind() const { return kind_; }
  int64_t nanoseconds() const { return nanoseconds_; }

  // Nanoseconds from the current clock reading to this point: <= 0 once passed, INT64_MAX for
  // distantFuture().
  int64_t remaining() const;
  bool hasPassed() const { return remaining() <= 0; }

  friend bool operator==(const Time&, const Time&) = default;

private:
  static constexpr int64_t kDistantFuture = INT64_MAX;

  constexpr Time(Kind kind, int64_t nanoseconds) : nanoseconds_(nanoseconds), kind_(kind) {}

  int64_t nanoseconds_ = 0;
  Kind kind_ = Kind::Host;
};

}  // namespace dispatch
