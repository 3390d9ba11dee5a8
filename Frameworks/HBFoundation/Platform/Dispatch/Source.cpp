// Source: timer arming, coalesced delivery and cancellation.
#include "HBFoundation/Platform/Dispatch/Source.h"

#include "HBFoundation/Platform/Dispatch/Clock.h"
#include "HBFoundation/Platform/Dispatch/DispatchAssert.h"
#include "HBFoundation/Platform/Dispatch/Queue.h"
#include "HBFoundation/Platform/Dispatch/TimerThread.h"

namespace dispatch {

SourceRef Source::createTimer(QueueRef queue) {
  return SourceRef::adopt(new Source(std::move(queue)));
}

Source::Source(QueueRef queue) : Object(1) {
  setTargetQueue(queue ? std::move(queue) : Queue::global());
}

void Source::setTimer(Time start, int64_t intervalNanoseconds, int64_t leewayNanoseconds) {
  HB_DISPATCH_ASSERT(intervalNanoseconds > 0, "Source::setTimer() needs an interval above zero");
  std::lock_guard lock(mutex_);
  deadline_ = start;
  interval_ = intervalNanoseconds;
  leeway_ = leewayNanoseconds;
  if (isActive_ && !isCancelled_) armLocked();
}

void Source::setEventHandler(std::function<void()> handler) {
  std::lock_guard lock(mutex_);
  if (!isCancelled_) handler_ = std::move(handler);
}

void Source::setCancelHandler(Block handler) {
  std::lock_guard lock(mutex_);
  if (!isCancelSubmitted_) cancelHandler_ = std::move(handler);
}

bool Source::isCancelled() const {
  std::lock_guard lock(mutex_);
  return isCancelled_;
}

void Source::resumed() {
  std::lock_guard lock(mutex_);
  if (isCancelled_) return;
  if (!isActive_) {
    isActive_ = true;
    armLocked();
  }
  deliverLocked();
}

void Source::armLocked() {
  const uint64_t generation = ++armGeneration_;
  if (timer_) TimerThread::shared().cancel(timer_);
  timer_ = TimerThread::shared().schedule(
      deadline_, leeway_, [self = SourceRef(this), generation] { self->fire(generation); });
}

// On the timer thread.
void Source::fire(uint64_t generation) {
  std::lock_guard lock(mutex_);
  if (isCancelled_ || generation != armGeneration_) return;
  timer_ = 0;
  uint64_t events = 1;
  if (interval_ == kOneShot) {
    deadline_ = Time::distantFuture();
  } else {
    const Clock& clock = Clock::current();
    const int64_t now = deadline_.kind() == Time::Kind::Host ? clock.hostNow() : clock.wallNow();
    const int64_t late = now - deadline_.nanoseconds();
    if (late > 0) events += uint64_t(late / interval_);
    deadline_ = deadline_.advancedBy(int64_t(events) * interval_);
    armLocked();
  }
  pending_ += events;
  deliverLocked();
}

void Source::deliverLocked() {
  if (pending_ == 0 || isHandlerBusy_ || isCancelled_ || !isActive_ || isSuspended()) return;
  isHandlerBusy_ = true;
  targetQueue()->async([self = SourceRef(this)] { self->runEventHandler(); });
}

// On the target queue; isHandlerBusy_ is set, so no other run overlaps this one.
void Source::runEventHandler() {
  std::function<void()> retired;  // destroyed after unlocking: captures may call back in
  std::unique_lock lock(mutex_);
  if (!isCancelled_ && !isSuspended() && pending_ > 0) {
    data_.store(std::exchange(pending_, 0), std::memory_order_release);
    const std::function<void()> handler = handler_;
    lock.unlock();
    if (handler) handler();
    lock.lock();
  }
  isHandlerBusy_ = false;
  if (isCancelled_) {
    retired = finishCancelLocked();
  } else {
    deliverLocked();
  }
}

void Source::cancel() {
  std::function<void()> retired;  // destroyed after unlocking: captures may call back in
  std::lock_guard lock(mutex_);
  if (isCancelled_) return;
  isCancelled_ = true;
  ++armGeneration_;
  if (timer_) TimerThread::shared().cancel(std::exchange(timer_, 0));
  if (!isHandlerBusy_) retired = finishCancelLocked();
}

std::function<void()> Source::finishCancelLocked() {
  if (isCancelSubmitted_) return nullptr;
  isCancelSubmitted_ = true;
  if (cancelHandler_) targetQueue()->async(std::move(cancelHandler_));
  return std::move(handler_);  // handlers often capture the source's owner: break the cycle
}

}  // namespace dispatch
