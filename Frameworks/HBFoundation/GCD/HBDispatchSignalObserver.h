// HBDispatchSignalObserver: a source that counts deliveries of a signal.
#pragma once

#include "HBFoundation/GCD/HBDispatchSource.h"

// The data is the number of deliveries since the event block last ran. The signal's
// disposition is kept (see dispatch::Source::createSignal): set it to SIG_IGN first when only
// the source should notice it. Starts disabled. Any thread.
class HBDispatchSignalObserver : public HBDispatchSource {
  HB_OBJECT(HBDispatchSignalObserver, HBDispatchSource)
public:
  // Nil for SIGKILL, SIGSTOP and numbers that are no signal.
  Ref<HBDispatchSignalObserver> initWithSignalOnQueue(int32_t signal, const ProtoRef<HBDispatchQueueing>& queue);

  int32_t signal() const { return _signal; }

protected:
  HBDispatchSignalObserver() = default;

private:
  int32_t _signal = 0;
};
