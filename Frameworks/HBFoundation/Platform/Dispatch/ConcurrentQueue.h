// ConcurrentQueue: a queue that starts blocks in order and runs them side by side.
#pragma once

#include "HBFoundation/Platform/Dispatch/Queue.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

namespace dispatch {

class Gate;

// Blocks run on the pool at the queue's priority (that of its target when the target is a
// global queue; other targets are not supported and ignored). state_ packs the number of
// started, unfinished blocks with the kGated bit. While kGated is clear (no barrier queued or
// running, not suspended, nothing waiting), async and sync start their block with one atomic
// step and no lock. While it is set, new work waits in items_ and pump() starts it in order: a
// barrier starts once the started count reaches zero and holds back everything after it. The
// queue keeps itself alive while blocks are started (first start retains, last finish
// releases) and for each item waiting in items_.
class ConcurrentQueue final : public Queue {
public:
  explicit ConcurrentQueue(QString label);

  bool isSerial() const override { return false; }
  void sync(Block block) override { syncAs(std::move(block), false); }
  void syncBarrier(Block block) override { syncAs(std::move(block), true); }

protected:
  void submit(Block block, Group* group, bool isBarrier) override;
  void taskFinished(bool isBarrier) override;
  void suspended() override;
  void resumed() override;
  void targetChanged(const QueueRef& target) override;
  Priority priority() const override;

private:
  static constexpr uint64_t kGated = uint64_t(1) << 63;
  static constexpr uint64_t kStartedMask = kGated - 1;

  struct Item {
    Block block;
    Group* group = nullptr;
    Gate* gate = nullptr;  // a sync caller to wake instead of a block to submit
    bool isBarrier = false;
  };

  bool tryStartWithoutLock();
  void countStartedLocked();
  void pumpLocked();
  void startLocked(Item& item);
  void syncAs(Block block, bool isBarrier);

  std::atomic<uint64_t> state_{0};
  // The priority when there is no target or a global one (those never change theirs), read
  // on every submit without the target's lock; kFollowsTarget asks the target each time.
  static constexpr int kFollowsTarget = -1;
  std::atomic<int> fixedPriority_{int(Priority::Default)};
  std::mutex mutex_;
  std::deque<Item> items_;       // guarded by mutex_
  bool isBarrierRunning_ = false;  // guarded by mutex_
};

}  // namespace dispatch
