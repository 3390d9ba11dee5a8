// HBDispatchSource: creation on the native-API queue, blocks handed into the queue, cancel.
#include "HBFoundation/GCD/HBDispatchSource.h"

#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDispatchSource, HBDispatchObject) {}

dispatch::QueueRef HBDispatchUnderlyingQueueForNativeAPIs(const ProtoRef<HBDispatchQueueing>& queue) {
  if (!queue) return nullptr;
  const Ref<HBDispatchQueue> native = queue->dispatchQueueForNativeAPIs().object().as<HBDispatchQueue>();
  return native ? dispatch::QueueRef(native->underlyingQueue()) : nullptr;
}

Ref<HBDispatchSource> HBDispatchSource::initWithTypeHandleMaskOnQueue(Type type, uint64_t handle, uint64_t mask,
                                                                    const ProtoRef<HBDispatchQueueing>& queue) {
  dispatch::QueueRef target = HBDispatchUnderlyingQueueForNativeAPIs(queue);
  if (!target) return nullptr;
  dispatch::SourceRef source = dispatch::Source::create(type, handle, mask, std::move(target));
  if (!source) return nullptr;
  initWithUnderlyingObject(std::move(source));
  _queue = queue;
  isDisabled_.store(1);  // made suspended: the owner starts it with enable
  return this;
}

void HBDispatchSource::setEventBlock(std::function<void()> block) {
  dispatch::Source* source = underlyingSource();
  if (!block) {
    source->setEventHandler(nullptr);
    return;
  }
  // An event may be on its way from the native-API queue into the queue when the owner, on
  // the queue, cancels: it must not reach a block whose owner has been disposed of. The
  // handler belongs to the source, which outlives every run of it, so the raw pointer holds.
  source->setEventHandler(HBDispatchCreateNativeAPIWrapperBlock(_queue, [source, block = std::move(block)] {
    if (!source->isCancelled()) block();
  }));
}

void HBDispatchSource::setCancelBlock(std::function<void()> block) {
  dispatch::Source* source = underlyingSource();
  if (!block) {
    source->setCancelHandler(nullptr);
    return;
  }
  source->setCancelHandler([handler = HBDispatchCreateNativeAPIWrapperBlock(_queue, std::move(block))] { handler(); });
}

void HBDispatchSource::cancel() { underlyingSource()->cancel(); }

bool HBDispatchSource::isCancelled() const { return underlyingSource()->isCancelled(); }

uint64_t HBDispatchSource::data() const { return underlyingSource()->data(); }

void HBDispatchSource::dealloc() {
  if (impl_) {
    enable();  // a suspended source must be resumed before it may go
    cancel();
  }
  HBDispatchObject::dealloc();
}
