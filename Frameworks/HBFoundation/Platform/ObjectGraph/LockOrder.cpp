// LockOrder: the per-thread counts of the framework's lock levels (debug builds).
#include "HBFoundation/Platform/ObjectGraph/LockOrder-Internal.h"

#if HB_DEBUG_CHECKS

#include "HBFoundation/Platform/Foundation/NSException.h"

namespace objectgraph {

namespace {

thread_local size_t held[2] = {0, 0};

size_t& count(LockLevel level) { return held[size_t(level)]; }

}  // namespace

LockLevelScope::LockLevelScope(LockLevel level) : level_(level) { ++count(level); }

LockLevelScope::~LockLevelScope() { --count(level_); }

void checkContextQueueEntry() {
  HBAssert(count(LockLevel::Gate) == 0 && count(LockLevel::Connection) == 0,
           "A context queue was entered synchronously while a coordinator gate or a store connection was held.");
}

void checkGateEntry() {
  HBAssert(count(LockLevel::Connection) == 0, "A coordinator gate was entered while a store connection was held.");
}

size_t heldLockLevels(LockLevel level) { return count(level); }

}  // namespace objectgraph

#endif
