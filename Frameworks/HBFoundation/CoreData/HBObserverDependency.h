// HBObserverDependency: the dependency of an observer access: calls a method of the observer
// when a property it read changes.
#pragma once

#include "HBFoundation/CoreData/HBDynamicDependency.h"
#include "HBFoundation/Platform/Runtime/NSSelector.h"

// Holds the observer weakly: the observer keeps the dependency in its cache, the objects'
// property sets keep it until it fires or is swept out as dead. The selector is sent through
// the observer's method table, with the dependency as its one argument when the method takes
// one. Lives on its context's queue.
class HBObserverDependency : public HBDynamicDependency {
  HB_OBJECT(HBObserverDependency, HBDynamicDependency)
public:
  Ref<HBObserverDependency> initWithObserverSelector(const Id& observer, SEL selector);

  bool isObserverDependency() const override { return true; }
  // Calls the observer when it still exists.
  void fire() override;
  bool isDead() override { return !observer(); }
  // Forgets the observer: the dependency is dead from then on.
  virtual void dispose();

  Id observer() const { return observer_.lock(); }
  SEL selector() const { return selector_; }
  Id representedObject() const { return representedObject_; }
  void setRepresentedObject(const Id& representedObject) { representedObject_ = representedObject; }

protected:
  HBObserverDependency() = default;
  // The plain call of the observer's method.
  void callObserver();

private:
  WeakRef<NSObject> observer_;
  SEL selector_{};
  bool selectorHasParameter_ = false;
  Id representedObject_;  // free for the observer's use
};
