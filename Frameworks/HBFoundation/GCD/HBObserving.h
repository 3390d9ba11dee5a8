// HBObserving: the protocol of observers that their owner keeps and disposes of.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"
#include "HBFoundation/Platform/Runtime/ProtoRef.h"

// Delivering from creation until dispose; disable and enable pause it, balanced, dropping
// what happens in between. Any thread, also from inside the observer's own block.
class HBObserving {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~HBObserving() = default;
  virtual void dispose() = 0;  // idempotent; nothing is delivered once it has returned
  virtual void disable() = 0;
  virtual void enable() = 0;
  virtual bool isDisposed() = 0;
  virtual bool isDisabled() = 0;
};

// The owner's dispose of a field that may be nil, as a message to nil would be.
inline void HBDisposeObserver(const ProtoRef<HBObserving>& observer) {
  if (observer) observer->dispose();
}
