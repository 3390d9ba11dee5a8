// Pool-Fifo: the pool's FIFO of tasks for one priority, with no lock on its common paths.
#pragma once

#include "HBFoundation/Platform/Dispatch/Pool.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace dispatch {

// Any number of threads push and pop; tasks come out in the order they went in (a push that
// returned before another began comes out first). Tasks live in a ring of kCapacity cells,
// stored by value, so a task whose block is inline costs no heap call. Each cell carries a
// sequence number that tells its state for the lap the head and tail indices are on:
//
//   sequence == index               free: the push that claims tail == index may fill it
//   sequence == index + 1           full: the pop that claims head == index may take it
//   sequence == index + kCapacity   taken: free again for the next lap
//
// A push claims a cell by moving tail_ on with one compare-and-swap, then fills it and
// publishes it; a pop does the same with head_. A push or pop that finds its cell not yet in
// the state it needs reports full or empty rather than waiting.
//
// When the ring is full, tasks wait in the overflow list under overflowMutex_. While the list
// holds anything, overflowing_ is set and every push goes to the list, so the ring only ever
// holds tasks older than those in the list; a pop that finds the ring empty moves the oldest
// waiting tasks into it, and clears overflowing_ once the list is empty.
class PoolFifo {
public:
  static constexpr uint64_t kCapacity = 4096;  // a power of two

  PoolFifo();
  ~PoolFifo();
  PoolFifo(const PoolFifo&) = delete;
  PoolFifo& operator=(const PoolFifo&) = delete;

  void push(Pool::Task&& task);
  bool pop(Pool::Task& task);
  // False only when nothing was pushed and not yet popped; a task being pushed may count.
  bool mayHaveWork() const;

#if HB_DEBUG_CHECKS
  // Checks every cell's state against the indices and the overflow flag against its list.
  // Call only while no thread pushes or pops.
  void checkState() const;
#endif

private:
  struct alignas(64) Cell {
    std::atomic<uint64_t> sequence;
    alignas(Pool::Task) unsigned char storage[sizeof(Pool::Task)];
    Pool::Task* task() { return std::launder(reinterpret_cast<Pool::Task*>(storage)); }
  };

  bool tryPushRing(Pool::Task& task);  // moves from task only on success
  bool tryPopRing(Pool::Task& task);
  bool refillFromOverflow();

  std::unique_ptr<Cell[]> cells_;
  alignas(64) std::atomic<uint64_t> tail_{0};
  alignas(64) std::atomic<uint64_t> head_{0};
  alignas(64) std::atomic<bool> overflowing_{false};
  mutable std::mutex overflowMutex_;
  std::deque<Pool::Task> overflow_;  // guarded by overflowMutex_
};

}  // namespace dispatch
