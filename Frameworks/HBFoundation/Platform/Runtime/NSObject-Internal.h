// NSObject-Internal: the side table of an object, shared by the runtime's own files.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace HB::detail {

struct WeakAnchor {
  std::atomic<uint32_t> refs{1};  // the object's side table holds one
  NSObject* object = nullptr;     // guarded by the anchor's stripe lock
};

struct Association {
  Id strong;
  WeakRef<NSObject> weak;
  NSAssociationPolicy policy = NSAssociationRetainNonatomic;
};

// Made on first use and freed with the object. Associations and observation data are
// allocated only when used.
struct ObjectSideTable {
  std::atomic<WeakAnchor*> anchor{nullptr};
  std::mutex associationsMutex;
  std::unordered_map<const void*, Association>* associations = nullptr;  // guarded by the mutex
  // Key-value observation data, owned by the observing code, freed through its deleter.
  std::atomic<void*> observationInfo{nullptr};
  void (*observationInfoDeleter)(void*) = nullptr;
};

std::mutex& stripeFor(const void* address);

}  // namespace HB::detail
