// HBDispatchProcessObserver: the process source.
#include "HBFoundation/GCD/HBDispatchProcessObserver.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDispatchProcessObserver, HBDispatchSource) {}

Ref<HBDispatchProcessObserver> HBDispatchProcessObserver::initWithPidEventMaskOnQueue(
    int32_t pid, uint64_t eventMask, const ProtoRef<HBDispatchQueueing>& queue) {
  if (pid <= 0 || !initWithTypeHandleMaskOnQueue(Type::Process, uint64_t(pid), eventMask, queue)) return nullptr;
  _pid = pid;
  _eventMask = eventMask;
  return this;
}
