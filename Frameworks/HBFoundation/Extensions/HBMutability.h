// HBMutability: objects that start mutable and can be frozen for good.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"

// Extends copying and mutable copying: once makeImmutable has run, every change raises, and
// copy of the frozen object is the object itself.
class HBMutability : public virtual NSCopying, public virtual NSMutableCopying {
  HB_PROTOCOL_DECLARE()
public:
  ~HBMutability() override = default;
  virtual void makeImmutable() = 0;  // later calls do nothing
  virtual bool isImmutable() = 0;
};
