// NSTimer: a run-loop timer, timed by the dispatch timer thread (so a manual clock drives it).
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <functional>
#include <memory>

class NSDate;
class NSRunLoop;

namespace HB::detail {
struct RunLoopState;
}

// Fires on the run loop it was added to, in that loop's allowed modes. A repeating timer
// keeps its schedule (fire date + n × interval); firings missed while the loop was busy or
// in another mode collapse into one. A one-shot timer invalidates itself after firing. The
// run loop retains a scheduled timer until it is invalidated; the timer retains its target
// and user info until then. Intervals of 0 or less become 0.1 ms, as on the platform.
// Loop thread only, except fireDate and isValid.
class NSTimer : public NSObject {
  HB_OBJECT(NSTimer, NSObject)
public:
  static Ref<NSTimer> timerWithTimeIntervalRepeatsBlock(double interval, bool repeats,
                                                        std::function<void(Ref<NSTimer>)> block);
  // Added to the current run loop in the default mode.
  static Ref<NSTimer> scheduledTimerWithTimeIntervalRepeatsBlock(double interval, bool repeats,
                                                                 std::function<void(Ref<NSTimer>)> block);
  static Ref<NSTimer> timerWithTimeIntervalTargetSelectorUserInfoRepeats(double interval, const Id& target,
                                                                         SEL selector, const Id& userInfo,
                                                                         bool repeats);
  static Ref<NSTimer> scheduledTimerWithTimeIntervalTargetSelectorUserInfoRepeats(double interval, const Id& target,
                                                                                  SEL selector, const Id& userInfo,
                                                                                  bool repeats);
  Ref<NSTimer> initWithFireDateIntervalRepeatsBlock(const Ref<NSDate>& date, double interval, bool repeats,
                                                    std::function<void(Ref<NSTimer>)> block);

  // Fires now, outside the schedule; a one-shot timer is then invalidated.
  void fire();
  void invalidate();
  bool isValid() const;
  Ref<NSDate> fireDate() const;
  void setFireDate(const Ref<NSDate>& date);  // re-arms a scheduled timer
  double timeInterval() const { return repeats_ ? interval_ : 0.0; }
  double tolerance() const { return tolerance_; }
  void setTolerance(double tolerance);
  Id userInfo() const { return userInfo_; }

  // MARK: NSTimer(HBFoundation)

  // As the target/selector forms, but the timer holds the target weakly (through an
  // HBTimerTrampoline): the selector receives the timer; once the target is gone, the next
  // firing invalidates the timer. Defined in GCD/NSTimer-HBFoundation.cpp.
  static Ref<NSTimer> scheduledTimerWithTimeIntervalWeakTargetSelectorUserInfoRepeats(double interval,
                                                                                      const Id& target, SEL selector,
                                                                                      const Id& userInfo, bool repeats);
  static Ref<NSTimer> timerWithTimeIntervalWeakTargetSelectorUserInfoRepeats(double interval, const Id& target,
                                                                             SEL selector, const Id& userInfo,
                                                                             bool repeats);

  // Internal, for the run loop.
  double fireTime() const;  // seconds since 2001
  void attachToLoop(std::weak_ptr<HB::detail::RunLoopState> loop);
  void fireFromRunLoop(double now);  // runs the action, then reschedules or invalidates

protected:
  NSTimer() = default;

private:
  void runAction();
  mutable std::mutex mutex_;
  double fireTime_ = 0;  // guarded by mutex_
  bool isValid_ = true;  // guarded by mutex_
  double interval_ = 0;
  double tolerance_ = 0;
  bool repeats_ = false;
  std::function<void(Ref<NSTimer>)> block_;
  Id target_, userInfo_;
  SEL selector_ = nullptr;
  std::weak_ptr<HB::detail::RunLoopState> loop_;
};
