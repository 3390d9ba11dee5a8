// HBDispatchProcessObserver: a source that reports the end of a process.
#pragma once

#include "HBFoundation/GCD/HBDispatchSource.h"

// The mask and the data are dispatch::Source's kProcess… flags; only the exit is reported on
// this system. Starts disabled. Any thread.
class HBDispatchProcessObserver : public HBDispatchSource {
  HB_OBJECT(HBDispatchProcessObserver, HBDispatchSource)
public:
  // Nil when no such process exists.
  Ref<HBDispatchProcessObserver> initWithPidEventMaskOnQueue(int32_t pid, uint64_t eventMask,
                                                             const ProtoRef<HBDispatchQueueing>& queue);

  int32_t pid() const { return _pid; }
  uint64_t eventMask() const { return _eventMask; }
  // Once the exit was reported: the wait status of the process when it is our child, else -1.
  int exitStatus() const { return underlyingSource()->exitStatus(); }

protected:
  HBDispatchProcessObserver() = default;

private:
  int32_t _pid = 0;
  uint64_t _eventMask = 0;
};
