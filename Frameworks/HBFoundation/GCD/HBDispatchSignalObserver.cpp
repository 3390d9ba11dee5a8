// HBDispatchSignalObserver: the signal source.
#include "HBFoundation/GCD/HBDispatchSignalObserver.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDispatchSignalObserver, HBDispatchSource) {}

Ref<HBDispatchSignalObserver> HBDispatchSignalObserver::initWithSignalOnQueue(int32_t signal,
                                                                            const ProtoRef<HBDispatchQueueing>& queue) {
  if (signal <= 0 || !initWithTypeHandleMaskOnQueue(Type::Signal, uint64_t(signal), 0, queue)) return nullptr;
  _signal = signal;
  return this;
}
