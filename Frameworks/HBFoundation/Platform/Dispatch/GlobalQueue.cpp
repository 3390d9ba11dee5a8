// GlobalQueue: the three immortal queues in front of the pool's FIFOs.
#include "HBFoundation/Platform/Dispatch/GlobalQueue.h"

#include "HBFoundation/Platform/Dispatch/Pool.h"
#include "HBFoundation/Platform/Dispatch/Queue-Internal.h"

namespace dispatch {

GlobalQueue& GlobalQueue::forPriority(Priority priority) {
  static GlobalQueue* queues[kPriorityCount] = {
      new GlobalQueue(QStringLiteral("dispatch.global.low"), Priority::Low),
      new GlobalQueue(QStringLiteral("dispatch.global.default"), Priority::Default),
      new GlobalQueue(QStringLiteral("dispatch.global.high"), Priority::High),
  };
  return *queues[int(priority)];
}

GlobalQueue::GlobalQueue(QString label, Priority priority)
    : Queue(std::move(label)), priority_(priority) {
  makeImmortal();
}

void GlobalQueue::submit(Block block, Group* group, bool) {
  Pool::shared().submit(priority_, Pool::Task{std::move(block), nullptr, group, false});
}

void GlobalQueue::sync(Block block) {
  CurrentQueueScope frame(this);
  Block running = std::move(block);
  running();
}

}  // namespace dispatch
