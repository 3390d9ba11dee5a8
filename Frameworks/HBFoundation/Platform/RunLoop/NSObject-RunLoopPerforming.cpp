// NSObject(NSDelayedPerforming, NSThreadPerformAdditions): performs through the run loops.
#include "HBFoundation/Platform/RunLoop/NSRunLoop.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

void NSObject::performSelectorWithObjectAfterDelay(SEL selector, const Id& argument, double delay) {
  performSelectorWithObjectAfterDelayInModes(selector, argument, delay, {NSDefaultRunLoopMode.string()});
}

void NSObject::performSelectorWithObjectAfterDelayInModes(SEL selector, const Id& argument, double delay,
                                                          const QStringList& modes) {
  NSRunLoop::currentRunLoop()->performSelectorTargetArgumentAfterDelayModes(selector, Id(this), argument, delay,
                                                                            modes);
}

void NSObject::cancelPreviousPerformRequestsWithTarget(const Id& target) {
  NSRunLoop::currentRunLoop()->cancelDelayedPerformsWithTarget(target, nullptr, nullptr, true);
}

void NSObject::cancelPreviousPerformRequestsWithTargetSelectorObject(const Id& target, SEL selector,
                                                                     const Id& argument) {
  NSRunLoop::currentRunLoop()->cancelDelayedPerformsWithTarget(target, selector, argument, false);
}

void NSObject::performSelectorOnMainThreadWithObjectWaitUntilDone(SEL selector, const Id& argument, bool wait) {
  performSelectorOnMainThreadWithObjectWaitUntilDoneModes(selector, argument, wait,
                                                          {NSRunLoopCommonModes.string()});
}

void NSObject::performSelectorOnMainThreadWithObjectWaitUntilDoneModes(SEL selector, const Id& argument, bool wait,
                                                                       const QStringList& modes) {
  Id target(this);
  NSRunLoop::mainRunLoop()->performOnThread([target, selector, argument] { target->perform(selector, argument); },
                                            modes, wait);
}
