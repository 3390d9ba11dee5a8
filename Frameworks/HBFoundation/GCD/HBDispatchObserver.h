// HBDispatchObserver: the base of observers that deliver to a block on a chosen queue.
#pragma once

#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/GCD/HBDispatchQueueing.h"
#include "HBFoundation/GCD/HBObserving.h"
#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"

#include <cstdint>

// Keeps the delivery queue and the dispatch kind. Its mutable state (the delivery queue, the
// disable count and the subclasses' blocks) is read and written only on a serial queue of its
// own, "HBDispatchObserver_internal", so dispose, disable and enable may come from any
// thread. A subclass's delivery block reads its observer block on that queue when it runs,
// and dispose clears it there, so once dispose has returned no delivery starts; one that
// already read its block may finish. Freed without dispose, it disposes itself.
class HBDispatchObserver : public NSObject, virtual public HBObserving {
  HB_OBJECT(HBDispatchObserver, NSObject)
public:
  // A nil queue gives an observer that is disposed from the start.
  Ref<HBDispatchObserver> initWithDispatchQueueDispatchKind(const ProtoRef<HBDispatchQueueing>& queue,
                                                            HBDispatchKind kind);

  // Lets go of the delivery queue.
  void dispose() override;
  // Calls must balance: an enable without its disable wraps the count and leaves the
  // observer disabled.
  void disable() override;
  void enable() override;
  bool isDisposed() override;  // the delivery queue is gone
  bool isDisabled() override;  // tested where the event happens: events while disabled are dropped

  ProtoRef<HBDispatchQueueing> dispatchQueue();  // nil once disposed
  HBDispatchKind dispatchKind() const { return dispatchKind_; }
  Ref<HBDispatchQueue> internalQueue() const { return internalQueue_; }

protected:
  HBDispatchObserver() = default;
  void dealloc() override;

  // Runs the body on the internal queue and returns when it ran (inline when already there).
  void synchronouslyOnInternalQueue(HB::FunctionRef<void()> body);
  // Sends the block to the delivery queue with the observer's kind; nothing once disposed.
  void deliver(dispatch::Block block);

private:
  uint64_t disableCount_ = 0;  // disable calls not yet matched by enable
  HBDispatchKind dispatchKind_ = HBDispatchKindSynchronous;
  ProtoRef<HBDispatchQueueing> dispatchQueue_;
  Ref<HBDispatchQueue> internalQueue_;
};
