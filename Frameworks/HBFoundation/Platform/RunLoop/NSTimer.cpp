// NSTimer: schedule arithmetic and firing; the run loop arms it on the timer thread.
#include "HBFoundation/Platform/RunLoop/NSTimer.h"

#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/RunLoop/NSRunLoop-Internal.h"
#include "HBFoundation/Platform/RunLoop/NSRunLoop.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <algorithm>
#include <cmath>

HB_IMPLEMENT_CLASS(NSTimer, NSObject) {}

namespace {
constexpr double kMinimumInterval = 0.0001;
}

Ref<NSTimer> NSTimer::initWithFireDateIntervalRepeatsBlock(const Ref<NSDate>& date, double interval, bool repeats,
                                                           std::function<void(Ref<NSTimer>)> block) {
  fireTime_ = date ? date->timeIntervalSinceReferenceDate() : NSDate::date()->timeIntervalSinceReferenceDate();
  interval_ = interval > 0 ? interval : kMinimumInterval;
  repeats_ = repeats;
  block_ = std::move(block);
  return this;
}

Ref<NSTimer> NSTimer::timerWithTimeIntervalRepeatsBlock(double interval, bool repeats,
                                                        std::function<void(Ref<NSTimer>)> block) {
  const double effective = interval > 0 ? interval : kMinimumInterval;
  return alloc()->initWithFireDateIntervalRepeatsBlock(NSDate::dateWithTimeIntervalSinceNow(effective), interval,
                                                       repeats, std::move(block));
}

Ref<NSTimer> NSTimer::scheduledTimerWithTimeIntervalRepeatsBlock(double interval, bool repeats,
                                                                 std::function<void(Ref<NSTimer>)> block) {
  Ref<NSTimer> timer = timerWithTimeIntervalRepeatsBlock(interval, repeats, std::move(block));
  NSRunLoop::currentRunLoop()->addTimerForMode(timer, NSDefaultRunLoopMode);
  return timer;
}

Ref<NSTimer> NSTimer::timerWithTimeIntervalTargetSelectorUserInfoRepeats(double interval, const Id& target,
                                                                         SEL selector, const Id& userInfo,
                                                                         bool repeats) {
  Ref<NSTimer> timer = timerWithTimeIntervalRepeatsBlock(interval, repeats, nullptr);
  timer->target_ = target;
  timer->selector_ = selector;
  timer->userInfo_ = userInfo;
  return timer;
}

Ref<NSTimer> NSTimer::scheduledTimerWithTimeIntervalTargetSelectorUserInfoRepeats(double interval, const Id& target,
                                                                                  SEL selector, const Id& userInfo,
                                                                                  bool repeats) {
  Ref<NSTimer> timer = timerWithTimeIntervalTargetSelectorUserInfoRepeats(interval, target, selector, userInfo, repeats);
  NSRunLoop::currentRunLoop()->addTimerForMode(timer, NSDefaultRunLoopMode);
  return timer;
}

bool NSTimer::isValid() const {
  std::lock_guard lock(mutex_);
  return isValid_;
}

double NSTimer::fireTime() const {
  std::lock_guard lock(mutex_);
  return fireTime_;
}

Ref<NSDate> NSTimer::fireDate() const { return NSDate::dateWithTimeIntervalSinceReferenceDate(fireTime()); }

void NSTimer::setTolerance(double tolerance) { tolerance_ = std::max(0.0, tolerance); }

void NSTimer::attachToLoop(std::weak_ptr<HB::detail::RunLoopState> loop) { loop_ = std::move(loop); }

void NSTimer::setFireDate(const Ref<NSDate>& date) {
  {
    std::lock_guard lock(mutex_);
    if (!isValid_) return;
    fireTime_ = date ? date->timeIntervalSinceReferenceDate() : fireTime_;
  }
  if (auto loop = loop_.lock()) {
    std::lock_guard lock(loop->mutex);
    for (auto& entry : loop->timers) {
      if (entry.timer.get() == this) loop->armTimerLocked(entry);
    }
  }
}

void NSTimer::invalidate() {
  {
    std::lock_guard lock(mutex_);
    if (!isValid_) return;
    isValid_ = false;
  }
  Ref<NSTimer> keep(this);
  std::vector<HB::detail::RunLoopState::TimerEntry> removed;  // released outside the loop's lock
  if (auto loop = loop_.lock()) {
    std::lock_guard lock(loop->mutex);
    auto& timers = loop->timers;
    for (auto it = timers.begin(); it != timers.end();) {
      if (it->timer.get() == this) {
        if (it->armed) dispatch::TimerThread::shared().cancel(it->armed);
        removed.push_back(std::move(*it));
        it = timers.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The target and user info go with the invalidation, as on the platform.
  target_ = nullptr;
  block_ = nullptr;
}

void NSTimer::runAction() {
  Ref<NSTimer> keep(this);
  if (block_) {
    auto block = block_;  // the block may invalidate the timer, which drops block_
    block(keep);
  } else if (target_) {
    Id target = target_;
    target->perform(selector_, keep);
  }
}

void NSTimer::fire() {
  if (!isValid()) return;
  runAction();
  if (!repeats_) invalidate();
}

void NSTimer::fireFromRunLoop(double now) {
  if (!isValid()) return;
  runAction();
  if (!repeats_) {
    invalidate();
    return;
  }
  if (!isValid()) return;
  {
    // Keep the schedule: the next firing after now; missed ones collapse into this one.
    std::lock_guard lock(mutex_);
    const double missed = std::floor((now - fireTime_) / interval_);
    fireTime_ += interval_ * (std::max(0.0, missed) + 1);
  }
  if (auto loop = loop_.lock()) {
    std::lock_guard lock(loop->mutex);
    for (auto& entry : loop->timers) {
      if (entry.timer.get() == this) loop->armTimerLocked(entry);
    }
  }
}
