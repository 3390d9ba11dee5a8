// HBManualClock: installs itself as the process clock and moves both time lines together.
#include "HBFoundation/Platform/Testing/HBManualClock.h"

namespace HB::Testing {

ManualClock::ManualClock()
    : host_(dispatch::SystemClock::shared().hostNow()),
      wall_(dispatch::SystemClock::shared().wallNow()),
      previous_(&dispatch::Clock::current()) {
  dispatch::Clock::setCurrent(this);
}

ManualClock::~ManualClock() {
  dispatch::Clock::setCurrent(previous_ == &dispatch::SystemClock::shared() ? nullptr : previous_);
}

void ManualClock::advance(int64_t nanoseconds) {
  host_.fetch_add(nanoseconds);
  wall_.fetch_add(nanoseconds);
  dispatch::Clock::notifyTimeChanged();
}

}  // namespace HB::Testing
