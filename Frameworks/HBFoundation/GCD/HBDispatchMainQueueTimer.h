// HBDispatchMainQueueTimer: the timer the main queue hands out: counted on "MainQueueTimer",
// delivered through the main run loop in its common modes.
#pragma once

#include "HBFoundation/GCD/HBDispatchTimer.h"

#include <atomic>
#include <mutex>

// Time is counted on the main queue's timer queue (so a busy main thread does not delay the
// counting), and each firing is performed on the main thread in the common modes, so it also
// runs during event tracking. queue is that timer queue. cancel drops the owner's block and
// releases it on the main thread; once cancel has returned on the main thread, no firing runs,
// not even one already handed to the main run loop. Any thread; the owner must not change the
// event block concurrently with a cancel.
class HBDispatchMainQueueTimer : public HBDispatchTimer {
  HB_OBJECT(HBDispatchMainQueueTimer, HBDispatchTimer)
public:
  Ref<HBDispatchTimer> initPrivateWithQueue(const ProtoRef<HBDispatchQueueing>& queue) override;

  void setEventBlock(std::function<void()> block) override;
  void cancel() override;

protected:
  HBDispatchMainQueueTimer() = default;

private:
  // Runs on the main thread for one firing.
  void deliverFiring(const std::function<void()>& handler);

  std::mutex handlerMutex_;
  std::function<void()> _handler;  // guarded by handlerMutex_; empty once cancelled
  std::atomic<bool> isCancelled_{false};
};
