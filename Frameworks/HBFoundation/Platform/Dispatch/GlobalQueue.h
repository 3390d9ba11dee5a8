// GlobalQueue: the process-wide concurrent queue of one pool priority.
#pragma once

#include "HBFoundation/Platform/Dispatch/Queue.h"

namespace dispatch {

// Blocks go straight into the pool's FIFO of the queue's priority. Barriers behave like plain
// blocks and suspension is ignored, as on the platform: nobody owns a global queue. sync runs
// the block at once on the calling thread. Immortal; thread-safe.
class GlobalQueue final : public Queue {
public:
  static GlobalQueue& forPriority(Priority priority);

  bool isSerial() const override { return false; }
  void sync(Block block) override;
  void syncBarrier(Block block) override { sync(std::move(block)); }

protected:
  void submit(Block block, Group* group, bool isBarrier) override;
  Priority priority() const override { return priority_; }
  bool isSuspendable() const override { return false; }

private:
  GlobalQueue(QString label, Priority priority);

  const Priority priority_;
};

}  // namespace dispatch
