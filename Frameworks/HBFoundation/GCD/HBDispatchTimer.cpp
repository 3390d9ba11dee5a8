// HBDispatchTimer: class registration of the queue timers.
#include "HBFoundation/GCD/HBDispatchTimer.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDispatchTimer, HBDispatchObject) {}
HB_IMPLEMENT_CLASS(HBDispatchMainQueueTimer, HBDispatchTimer) {}
