// HBDispatchMemoryPressureObserver: a source that reports memory pressure.
#pragma once

#include "HBFoundation/GCD/HBDispatchSource.h"

// The flags and the data are dispatch::Source's kMemoryPressure… flags (the caches use 6,
// warning and critical). Where the kernel gives no pressure information it never fires.
// Starts disabled. Any thread.
class HBDispatchMemoryPressureObserver : public HBDispatchSource {
  HB_OBJECT(HBDispatchMemoryPressureObserver, HBDispatchSource)
public:
  Ref<HBDispatchMemoryPressureObserver> initWithFlagsDispatchQueue(uint64_t flags,
                                                                   const ProtoRef<HBDispatchQueueing>& queue);

protected:
  HBDispatchMemoryPressureObserver() = default;
};
