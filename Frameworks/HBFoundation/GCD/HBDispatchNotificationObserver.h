// HBDispatchNotificationObserver: delivers notifications of a centre to a block on a queue.
#pragma once

#include "HBFoundation/GCD/HBDispatchObserver.h"
#include "HBFoundation/Platform/Foundation/NSNotification.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"

// Made by NSNotificationCenter's addObserverForName… operations, which register it; the
// centre holds it weakly, so the owner keeps it. dispose removes every registration of it
// with the centre and clears the block.
class HBDispatchNotificationObserver : public HBDispatchObserver {
  HB_OBJECT(HBDispatchNotificationObserver, HBDispatchObserver)
public:
  using Block = NSNotificationCenter::Block;

  Ref<HBDispatchNotificationObserver> initWithDispatchQueueObserverBlockDispatchKindNotificationCenter(
      const ProtoRef<HBDispatchQueueing>& queue, Block block, HBDispatchKind kind,
      const Ref<NSNotificationCenter>& center);

  // What the centre calls, on the posting thread: dropped while disabled, else sent to the
  // delivery queue.
  void forwardNotification(Ref<NSNotification> notification);
  void dispose() override;

  Block observerBlock();  // empty once disposed
  Ref<NSNotificationCenter> notificationCenter() const { return notificationCenter_; }

protected:
  HBDispatchNotificationObserver() = default;

private:
  Block observerBlock_;  // on the internal queue only
  Ref<NSNotificationCenter> notificationCenter_;
};
