// HBDynamicDependency: what a read of a managed object's property leaves behind, to be fired
// when that property changes.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

// Abstract. A derived property's dependency flushes the derived value; an observer's calls the
// observer, at once or at a pending-action moment. Firing forgets the dependency: whoever
// still cares registers again by reading again. Lives on its context's queue.
class HBDynamicDependency : public NSObject {
  HB_OBJECT(HBDynamicDependency, NSObject)
public:
  virtual bool isObserverDependency() const { return false; }
  // Reacts to a change of a property it was registered with.
  virtual void fire() {}
  // Nothing is left to react (the observer went, the objects left their context).
  virtual bool isDead() { return false; }

protected:
  HBDynamicDependency() = default;
};
