// HBTimerTrampoline: forwarding a timer's firing to a target held weakly.
#include "HBFoundation/GCD/HBTimerTrampoline.h"

#include "HBFoundation/Platform/RunLoop/NSTimer.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBTimerTrampoline, NSObject) {
  HB_METHOD(b, "fire:", HBTimerTrampoline, fire);
}

Ref<HBTimerTrampoline> HBTimerTrampoline::initWithTargetSelector(const Id& target, SEL selector) {
  _target = WeakRef<NSObject>(target.get());
  _selector = selector;
  return this;
}

void HBTimerTrampoline::fire(const Ref<NSTimer>& timer) {
  const Ref<NSObject> target = _target.lock();
  if (!target) {
    timer->invalidate();
    return;
  }
  target->perform<void>(_selector, Id(timer));
}
