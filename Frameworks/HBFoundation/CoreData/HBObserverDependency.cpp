// HBObserverDependency: calling the observer.
#include "HBFoundation/CoreData/HBObserverDependency.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBObserverDependency, HBDynamicDependency) {}

Ref<HBObserverDependency> HBObserverDependency::initWithObserverSelector(const Id& observer, SEL selector) {
  if (!super::init()) return nullptr;
  observer_ = observer.get();
  selector_ = selector;
  selectorHasParameter_ = observer && observer->methodArity(selector) == 1;
  return this;
}

void HBObserverDependency::fire() { callObserver(); }

void HBObserverDependency::callObserver() {
  const Id observer = this->observer();
  if (!observer) return;
  // The observer may drop its cache (and so this dependency) while it runs.
  const Ref<HBObserverDependency> keep(this);
  if (selectorHasParameter_) {
    observer->perform<void>(selector_, Id(this));
  } else {
    observer->perform<void>(selector_);
  }
}

void HBObserverDependency::dispose() { observer_ = nullptr; }
