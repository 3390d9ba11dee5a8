// NSCopying, NSMutableCopying: the copy protocols; copy() and mutableCopy() go through them.
#pragma once

#include "HBFoundation/Platform/Runtime/Ref.h"

// Immutable classes answer the receiver itself.
class NSCopying {
public:
  virtual ~NSCopying() = default;
  virtual Id copyWithZone(void* zone) const = 0;
};

class NSMutableCopying {
public:
  virtual ~NSMutableCopying() = default;
  virtual Id mutableCopyWithZone(void* zone) const = 0;
};
