// HBDispatchGroup: the object wrapper of a dispatch group: blocks counted until they ran.
#pragma once

#include "HBFoundation/GCD/HBDispatchObject.h"
#include "HBFoundation/Platform/Dispatch/Group.h"

// Any thread. Waiting blocks the calling thread (never wait on the main thread for work that
// needs it).
class HBDispatchGroup : public HBDispatchObject {
  HB_OBJECT(HBDispatchGroup, HBDispatchObject)
public:
  Ref<HBDispatchGroup> init();

  void enter() { underlyingGroup()->enter(); }
  void leave() { underlyingGroup()->leave(); }
  // False when the time-out (seconds; negative: forever) passed first.
  bool waitWithTimeout(double seconds);

  dispatch::Group* underlyingGroup() const { return static_cast<dispatch::Group*>(impl_.get()); }

protected:
  HBDispatchGroup() = default;
};
