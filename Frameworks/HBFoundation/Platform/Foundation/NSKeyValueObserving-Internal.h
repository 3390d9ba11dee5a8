// NSKeyValueObserving-Internal: what key-value coding asks of observation (debug checks).
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <cstdint>

namespace HB::detail {

// True when some registration listens to `key` on `object`.
bool isObservingKey(const NSObject* object, NSKey key);

// Counts the did-change notifications sent for one object and key on this thread while it
// lives; scopes nest.
class DidChangeCounter {
public:
  DidChangeCounter(const NSObject* object, NSKey key);
  ~DidChangeCounter();
  uint64_t count() const { return count_; }

  static void noteDidChange(const NSObject* object, NSKey key);

private:
  const NSObject* object_;
  NSKey key_;
  uint64_t count_ = 0;
  DidChangeCounter* outer_;
};

}  // namespace HB::detail
