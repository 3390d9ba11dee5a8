// SerialQueue: a queue that runs one block at a time, in submission order.
#pragma once

#include "HBFoundation/Platform/Dispatch/Queue.h"

#include <deque>
#include <mutex>

namespace dispatch {

class Gate;

// States, moved only under mutex_:
//   idle     (!isScheduled_ && !isOwned_)  nothing runs;
//   draining (isScheduled_)                a drain is submitted to the target or running: it
//                                          runs up to kDrainBatch blocks, then resubmits itself
//                                          so one busy queue cannot hold a pool thread;
//   owned    (isOwned_)                    a sync caller runs its block on its own thread.
// A sync caller waits in items_ like a block (a gate entry). Whoever finds a gate at the front
// (a drain, or the previous owner releasing) hands the queue to that waiter directly, never
// through the pool: with many concurrent sync callers and a busy pool, a hand-over through the
// pool deadlocked. With a serial or concurrent target, drains run as blocks of the target and
// sync also syncs onto the target, so the target's rules hold for this queue's blocks too.
class SerialQueue final : public Queue {
public:
  static constexpr int kDrainBatch = 64;

  explicit SerialQueue(QString label);

  bool isSerial() const override { return true; }
  void sync(Block block) override;
  void syncBarrier(Block block) override { sync(std::move(block)); }

protected:
  void submit(Block block, Group* group, bool isBarrier) override;
  void resumed() override;

private:
  struct Item {
    Block block;
    Group* group = nullptr;  // entered; left after the block ran
    Gate* gate = nullptr;    // a sync waiter instead of a block
  };

  void acquire();
  void releaseOwnership();
  void scheduleDrain();
  void drain();
  bool canStartLocked() const { return !isScheduled_ && !isOwned_ && !isSuspended(); }

  std::mutex mutex_;
  std::deque<Item> items_;  // guarded by mutex_, as are the two flags
  bool isScheduled_ = false;
  bool isOwned_ = false;
};

}  // namespace dispatch
