// HBDispatchQueueing: the protocols of everything that names a queue: queue wrappers,
// managed object contexts and store coordinators, and the helpers those use.
#pragma once

#include "HBFoundation/Platform/Dispatch/Block.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"
#include "HBFoundation/Platform/Runtime/ProtoRef.h"

#include <QString>

#include <cstdint>

class NSDate;
class HBDispatchQueue;

// How a block reaches a queue. Any other value runs nothing.
enum HBDispatchKind : int32_t {
  HBDispatchKindSynchronous = 0,
  HBDispatchKindAsynchronous = 1,
  HBDispatchKindDynamic = 2,  // inline when already on the queue, else asynchronous
};

// Operations with a "synchronously" flag map YES to synchronous and NO to asynchronous.
inline HBDispatchKind HBDispatchKindFromSynchronously(bool synchronously) {
  return synchronously ? HBDispatchKindSynchronous : HBDispatchKindAsynchronous;
}

class HBDispatchQueueLabeling {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~HBDispatchQueueLabeling() = default;
  virtual QString dispatchQueueLabel() = 0;
};

// Every "queue" argument of the system is one of these.
class HBDispatchQueueing : virtual public HBDispatchQueueLabeling {
  HB_PROTOCOL_DECLARE()
public:
  virtual void asynchronouslyDispatchBlock(dispatch::Block block) = 0;
  // A delay of exactly 0 is asynchronouslyDispatchBlock; a negative one runs as soon as it can.
  virtual void asynchronouslyDispatchAfterDelayUseWallTimeBlock(double delay, bool useWallTime,
                                                                dispatch::Block block) = 0;
  virtual void asynchronouslyDispatchAfterDateBlock(const Ref<NSDate>& date, dispatch::Block block) = 0;
  virtual void synchronouslyDispatchBlock(dispatch::Block block) = 0;
  virtual void dynamicallyDispatchBlock(dispatch::Block block) = 0;
  virtual void withDispatchKindDispatchBlock(HBDispatchKind kind, dispatch::Block block) = 0;
  virtual void asCurrentQueuePerformBlock(dispatch::Block block) = 0;
  virtual bool isCurrentDispatchQueue() = 0;
  // Where platform callbacks meant for this queue are delivered.
  virtual ProtoRef<HBDispatchQueueing> dispatchQueueForNativeAPIs() = 0;
};

// What a context or coordinator routes every block through that runs on its queue.
class HBDispatchQueueingHelper : virtual public HBDispatchQueueLabeling {
  HB_PROTOCOL_DECLARE()
public:
  virtual void callSynchronouslyDispatchedBlockDispatchingThread(dispatch::Block block, uint64_t dispatchingThread) = 0;
  virtual void asCurrentQueuePerformBlock(dispatch::Block block) = 0;
  // Runs the block and empties the caller's variable before returning, so its captures are
  // released while the queue is still marked as current.
  virtual void callAsynchronouslyDispatchedBlock(dispatch::Block& block) = 0;
  virtual bool isCurrentDispatchQueue() = 0;
  virtual ProtoRef<HBDispatchQueueing> dispatchQueueForNativeAPIs() = 0;
};
