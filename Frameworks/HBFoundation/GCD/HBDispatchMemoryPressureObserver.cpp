// HBDispatchMemoryPressureObserver: the memory-pressure source.
#include "HBFoundation/GCD/HBDispatchMemoryPressureObserver.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDispatchMemoryPressureObserver, HBDispatchSource) {}

Ref<HBDispatchMemoryPressureObserver> HBDispatchMemoryPressureObserver::initWithFlagsDispatchQueue(
    uint64_t flags, const ProtoRef<HBDispatchQueueing>& queue) {
  return initWithTypeHandleMaskOnQueue(Type::MemoryPressure, 0, flags, queue).as<HBDispatchMemoryPressureObserver>();
}
