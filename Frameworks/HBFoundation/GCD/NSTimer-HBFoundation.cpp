// NSTimer(HBFoundation): timers that hold their target weakly.
#include "HBFoundation/GCD/HBTimerTrampoline.h"
#include "HBFoundation/Platform/RunLoop/NSTimer.h"

Ref<NSTimer> NSTimer::scheduledTimerWithTimeIntervalWeakTargetSelectorUserInfoRepeats(double interval,
                                                                                     const Id& target, SEL selector,
                                                                                     const Id& userInfo, bool repeats) {
  return scheduledTimerWithTimeIntervalTargetSelectorUserInfoRepeats(
      interval, Id(HBTimerTrampoline::alloc()->initWithTargetSelector(target, selector)), HB_SEL("fire:"), userInfo,
      repeats);
}

Ref<NSTimer> NSTimer::timerWithTimeIntervalWeakTargetSelectorUserInfoRepeats(double interval, const Id& target,
                                                                            SEL selector, const Id& userInfo,
                                                                            bool repeats) {
  return timerWithTimeIntervalTargetSelectorUserInfoRepeats(
      interval, Id(HBTimerTrampoline::alloc()->initWithTargetSelector(target, selector)), HB_SEL("fire:"), userInfo,
      repeats);
}
