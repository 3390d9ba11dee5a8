// HBDebugSwitch: the process-wide variables that debug options switch.
#pragma once

#include <atomic>
#include <cstdint>

// A debug switch is a process-wide atomic boolean that its component reads directly, without
// a lock, from any thread: `if (HBDisablePrefetching.load(std::memory_order_relaxed))`.
// Define it once beside its component, declare it in the component's header:
//   HB_DEBUG_SWITCH(HBDisablePrefetching, false);         // in the .cpp
//   HB_DEBUG_SWITCH_DECLARE(HBDisablePrefetching);        // in the .h
// The value given is the static initial one; a debug option made for the variable writes
// its own default, and loading the stored state writes the stored value.
#define HB_DEBUG_SWITCH(Name, initialValue) std::atomic<bool> Name { initialValue }
#define HB_DEBUG_SWITCH_DECLARE(Name) extern std::atomic<bool> Name
