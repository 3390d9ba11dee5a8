// HBTimerTrampoline: the target of an NSTimer that must not keep its real target alive.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/NSSelector.h"

class NSTimer;

// Holds the target weakly. fire performs the selector on the target with the timer as its one
// argument; when the target is gone it invalidates the timer. The timer's thread only.
class HBTimerTrampoline : public NSObject {
  HB_OBJECT(HBTimerTrampoline, NSObject)
public:
  Ref<HBTimerTrampoline> initWithTargetSelector(const Id& target, SEL selector);

  void fire(const Ref<NSTimer>& timer);

protected:
  HBTimerTrampoline() = default;

private:
  WeakRef<NSObject> _target;
  SEL _selector = nullptr;
};
