// Pool-Fifo: the ring of task cells, its overflow list and the state checker.
#include "HBFoundation/Platform/Dispatch/Pool-Fifo.h"

#include "HBFoundation/Platform/Dispatch/DispatchAssert.h"

#include <new>

namespace dispatch {

namespace {

constexpr uint64_t kMask = PoolFifo::kCapacity - 1;
constexpr int kRefillBatch = 256;
static_assert((PoolFifo::kCapacity & kMask) == 0, "the capacity must be a power of two");

}  // namespace

PoolFifo::PoolFifo() : cells_(new Cell[kCapacity]) {
  for (uint64_t index = 0; index < kCapacity; ++index) {
    cells_[index].sequence.store(index, std::memory_order_relaxed);
  }
}

PoolFifo::~PoolFifo() {
  const uint64_t tail = tail_.load(std::memory_order_acquire);
  for (uint64_t position = head_.load(std::memory_order_acquire); position != tail; ++position) {
    cells_[position & kMask].task()->~Task();
  }
}

void PoolFifo::push(Pool::Task&& task) {
  if (!overflowing_.load(std::memory_order_seq_cst) && tryPushRing(task)) return;
  std::lock_guard lock(overflowMutex_);
  // Under the lock the flag says whether the list is empty; when it is, the ring may have made
  // room meanwhile and nothing older waits in the list.
  if (overflow_.empty() && tryPushRing(task)) return;
  overflowing_.store(true, std::memory_order_seq_cst);
  overflow_.push_back(std::move(task));
}

bool PoolFifo::pop(Pool::Task& task) {
  if (tryPopRing(task)) return true;
  if (!overflowing_.load(std::memory_order_seq_cst) || !refillFromOverflow()) return false;
  return tryPopRing(task);  // another pop may have been quicker: then empty for now
}

bool PoolFifo::mayHaveWork() const {
  return tail_.load(std::memory_order_seq_cst) != head_.load(std::memory_order_seq_cst) ||
         overflowing_.load(std::memory_order_seq_cst);
}

bool PoolFifo::tryPushRing(Pool::Task& task) {
  uint64_t position = tail_.load(std::memory_order_relaxed);
  Cell* cell;
  for (;;) {
    cell = &cells_[position & kMask];
    const uint64_t sequence = cell->sequence.load(std::memory_order_acquire);
    const int64_t lag = int64_t(sequence - position);
    if (lag == 0) {
      if (tail_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) break;
    } else if (lag < 0) {
      return false;  // the cell still holds the task of the previous lap: full
    } else {
      position = tail_.load(std::memory_order_relaxed);
    }
  }
  ::new (static_cast<void*>(cell->storage)) Pool::Task(std::move(task));
  cell->sequence.store(position + 1, std::memory_order_release);
  return true;
}

bool PoolFifo::tryPopRing(Pool::Task& task) {
  uint64_t position = head_.load(std::memory_order_relaxed);
  Cell* cell;
  for (;;) {
    cell = &cells_[position & kMask];
    const uint64_t sequence = cell->sequence.load(std::memory_order_acquire);
    const int64_t lag = int64_t(sequence - (position + 1));
    if (lag == 0) {
      if (head_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed)) break;
    } else if (lag < 0) {
      return false;  // empty, or the push that claimed this cell has not filled it yet
    } else {
      position = head_.load(std::memory_order_relaxed);
    }
  }
  Pool::Task* stored = cell->task();
  task = std::move(*stored);
  stored->~Task();
  cell->sequence.store(position + kCapacity, std::memory_order_release);
  return true;
}

bool PoolFifo::refillFromOverflow() {
  std::lock_guard lock(overflowMutex_);
  bool moved = false;
  // A bounded batch, so pushes waiting for the lock are not held up for long.
  for (int count = 0; count < kRefillBatch && !overflow_.empty(); ++count) {
    if (!tryPushRing(overflow_.front())) break;
    overflow_.pop_front();
    moved = true;
  }
  if (overflow_.empty()) overflowing_.store(false, std::memory_order_seq_cst);
  return moved;
}

#if HB_DEBUG_CHECKS
void PoolFifo::checkState() const {
  const uint64_t head = head_.load(std::memory_order_acquire);
  const uint64_t tail = tail_.load(std::memory_order_acquire);
  HB_DISPATCH_ASSERT(head <= tail && tail - head <= kCapacity, "pool FIFO: indices apart");
  for (uint64_t position = head; position != head + kCapacity; ++position) {
    const uint64_t sequence = cells_[position & kMask].sequence.load(std::memory_order_acquire);
    const uint64_t expected = position < tail ? position + 1 : position;
    HB_DISPATCH_ASSERT(sequence == expected, "pool FIFO: a cell's state disagrees with indices");
  }
  std::lock_guard lock(overflowMutex_);
  HB_DISPATCH_ASSERT(overflowing_.load() == !overflow_.empty(),
                     "pool FIFO: overflow flag disagrees with its list");
}
#endif

}  // namespace dispatch
