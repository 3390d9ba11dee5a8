// HBDerivedPropertyInstance: the per-object record of one derived property: the cached value,
// its dependency and the valid and calculating flags.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <cstdint>

// 16 bytes: the value and a word holding the dependency pointer with the flags in its low bits.
struct HBDerivedPropertyInstance {
  Id value;
  uintptr_t dependencyWord = 0;
};
