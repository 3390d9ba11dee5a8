// LockOrder-Internal: the framework's lock levels, tracked per thread and checked in debug
// builds.
#pragma once

#include <cstddef>
#include <cstdint>

namespace objectgraph {

// The order the framework takes its own levels in: a context's queue, then a coordinator's
// gate, then a store's connection lock, last. Going back is what deadlocks: a gate or
// connection holder that waits for a context queue may wait for a context that waits for that
// gate or connection. Debug builds (HB_DEBUG_CHECKS) count per thread which levels the thread
// holds and raise NSInternalInconsistencyException (HBAssert) on
//   - a context queue entered synchronously (not inline) while a gate or connection is held;
//   - a gate entered while a connection lock is held.
// Gates nested in one another are the callers' order (state gate before log gate) and are
// not checked. Other builds keep no count.
enum class LockLevel : uint8_t { Gate, Connection };

#if HB_DEBUG_CHECKS
// Marks the calling thread as holding the level while alive.
class LockLevelScope {
public:
  explicit LockLevelScope(LockLevel level);
  ~LockLevelScope();
  LockLevelScope(const LockLevelScope&) = delete;
  LockLevelScope& operator=(const LockLevelScope&) = delete;

private:
  LockLevel level_;
};
void checkContextQueueEntry();
void checkGateEntry();
// How many of the level the calling thread holds.
size_t heldLockLevels(LockLevel level);
#else
class LockLevelScope {
public:
  explicit LockLevelScope(LockLevel) {}
};
inline void checkContextQueueEntry() {}
inline void checkGateEntry() {}
inline size_t heldLockLevels(LockLevel) { return 0; }
#endif

}  // namespace objectgraph
