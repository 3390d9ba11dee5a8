// HBDispatchTimer, HBDispatchMainQueueTimer: the timer classes a queue names for its timers.
#pragma once

#include "HBFoundation/GCD/HBDispatchObject.h"

// A timer whose source runs on a dispatch queue. Queues answer this class (or the main-queue
// form) from dispatchTimerClass; the timer operations themselves are added with the sources.
class HBDispatchTimer : public HBDispatchObject {
  HB_OBJECT(HBDispatchTimer, HBDispatchObject)
protected:
  HBDispatchTimer() = default;
};

// A timer for the main queue: its source runs on the main queue's "MainQueueTimer" queue and
// its firings are handed to the main queue.
class HBDispatchMainQueueTimer : public HBDispatchTimer {
  HB_OBJECT(HBDispatchMainQueueTimer, HBDispatchTimer)
protected:
  HBDispatchMainQueueTimer() = default;
};
