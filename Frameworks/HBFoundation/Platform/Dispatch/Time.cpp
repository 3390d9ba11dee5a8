// Time: deadlines read from the process clock, with saturating arithmetic.
#include "HBFoundation/Platform/Dispatch/Time.h"

#include "HBFoundation/Platform/Dispatch/Clock.h"

#include <limits>

namespace dispatch {

namespace {

int64_t saturatingAdd(int64_t a, int64_t b) {
  int64_t sum;
  if (__builtin_add_overflow(a, b, &sum)) {
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return sum;
}

}  // namespace

Time Time::now() { return Time(Kind::Host, Clock::current().hostNow()); }

Time Time::distantFuture() { return Time(Kind::Host, kDistantFuture); }

Time Time::host(int64_t nanoseconds) { return Time(Kind::Host, nanoseconds); }

Time Time::wall(int64_t nanoseconds) { return Time(Kind::Wall, nanoseconds); }

Time Time::afterHost(int64_t deltaNanoseconds) {
  return now().advancedBy(deltaNanoseconds);
}

Time Time::afterWall(int64_t deltaNanoseconds) {
  return Time(Kind::Wall, Clock::current().wallNow()).advancedBy(deltaNanoseconds);
}

Time Time::wallFromTimespec(const timespec* when, int64_t deltaNanoseconds) {
  if (!when) return afterWall(deltaNanoseconds);
  const int64_t base = saturatingAdd(int64_t(when->tv_sec) * 1'000'000'000, when->tv_nsec);
  return Time(Kind::Wall, base).advancedBy(deltaNanoseconds);
}

Time Time::advancedBy(int64_t deltaNanoseconds) const {
  if (isDistantFuture()) return *this;
  return Time(kind_, saturatingAdd(nanoseconds_, deltaNanoseconds));
}

int64_t Time::remaining() const {
  if (isDistantFuture()) return kDistantFuture;
  const Clock& clock = Clock::current();
  const int64_t now = kind_ == Kind::Host ? clock.hostNow() : clock.wallNow();
  return saturatingAdd(nanoseconds_, -now);
}

}  // namespace dispatch
