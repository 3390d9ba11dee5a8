// HBDispatchSource: the object wrapper of a dispatch source whose blocks run on a queue.
#pragma once

#include "HBFoundation/GCD/HBDispatchObject.h"
#include "HBFoundation/GCD/HBDispatchQueueing.h"
#include "HBFoundation/Platform/Dispatch/Source.h"

#include <functional>

// The source is made on the queue's native-API queue and its event and cancel blocks run on
// the queue itself (marked current, or entered synchronously from the native-API queue). It
// starts disabled: set the blocks, then enable. The owner ends it with cancel: the event block
// is not called once the cancel has taken effect (also not an event already on its way into
// the queue), and the cancel block runs once. A wrapper freed without cancel is enabled and
// cancelled as it goes. Any thread.
class HBDispatchSource : public HBDispatchObject {
  HB_OBJECT(HBDispatchSource, HBDispatchObject)
public:
  using Type = dispatch::Source::Type;

  // Nil when the platform makes no such source (a closed descriptor, a missing process …).
  Ref<HBDispatchSource> initWithTypeHandleMaskOnQueue(Type type, uint64_t handle, uint64_t mask,
                                                      const ProtoRef<HBDispatchQueueing>& queue);

  // An empty block removes the handler.
  virtual void setEventBlock(std::function<void()> block);
  virtual void setCancelBlock(std::function<void()> block);
  virtual void cancel();

  virtual bool isCancelled() const;
  // The platform's pending data of the source (see dispatch::Source for each kind).
  virtual uint64_t data() const;
  virtual dispatch::Source* underlyingSource() const { return static_cast<dispatch::Source*>(impl_.get()); }
  // The queue on which the blocks run.
  ProtoRef<HBDispatchQueueing> queue() const { return _queue; }

protected:
  HBDispatchSource() = default;
  void dealloc() override;

  ProtoRef<HBDispatchQueueing> _queue;
};

// The dispatch queue under a queue-like object's native-API queue: where platform callbacks
// for it run. Nil when that queue is not a queue wrapper.
dispatch::QueueRef HBDispatchUnderlyingQueueForNativeAPIs(const ProtoRef<HBDispatchQueueing>& queue);
