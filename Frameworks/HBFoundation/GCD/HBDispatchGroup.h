// HBDispatchGroup: the object wrapper of a dispatch group: blocks counted until they ran.
#pragma once

#include "HBFoundation/GCD/HBDispatchObject.h"
#include "HBFoundation/Platform/Dispatch/Block.h"
#include "HBFoundation/Platform/Dispatch/Group.h"

class HBDispatchQueue;

// Blocks join a group through HBDispatchQueue::asynchronouslyDispatchBlockInGroup, or by hand
// with enter and leave. Any thread. Waiting blocks the calling thread (never wait on the main
// thread for work that needs it).
class HBDispatchGroup : public HBDispatchObject {
  HB_OBJECT(HBDispatchGroup, HBDispatchObject)
public:
  Ref<HBDispatchGroup> init();

  void enter() { underlyingGroup()->enter(); }
  void leave() { underlyingGroup()->leave(); }
  // YES when the group emptied before the time-out (seconds from now, on the wall or host
  // clock) passed.
  bool waitForCompletionWithTimeoutUseWallTime(double timeout, bool useWallTime);
  // False when the time-out (seconds; negative: forever) passed first. Host clock.
  bool waitWithTimeout(double seconds);
  // Runs the block on the queue's dispatch queue once the group is empty (now, if it is), as
  // it is: no hop through the queue wrapper.
  void onCompletionDispatchBlockOnQueue(dispatch::Block block, const Ref<HBDispatchQueue>& queue);

  dispatch::Group* underlyingGroup() const { return static_cast<dispatch::Group*>(impl_.get()); }

protected:
  HBDispatchGroup() = default;
};
