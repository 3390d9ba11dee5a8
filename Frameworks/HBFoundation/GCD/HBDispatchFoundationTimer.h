// HBDispatchFoundationTimer: a timer with the dispatch timer's interface on the main run loop.
#pragma once

#include "HBFoundation/GCD/HBDispatchTimer.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/RunLoop/NSTimer.h"

// Fires from an NSTimer on the main run loop in the common modes; leeway and useWallTime are
// accepted and ignored. No queue hands out this class; it stays part of the timer interface.
// Every change is made on the main thread (at once there, else through the main queue). It
// is cancelled once its handler is nil, and ignores all later changes. fireCount is always 1;
// isCancelled, underlyingSource and data raise NSInternalInconsistencyException. The NSTimer
// holds this object weakly, so a timer the owner lets go of without cancel stops too.
class HBDispatchFoundationTimer : public HBDispatchTimer {
  HB_OBJECT(HBDispatchFoundationTimer, HBDispatchTimer)
public:
  Ref<HBDispatchTimer> initPrivateWithQueue(const ProtoRef<HBDispatchQueueing>& queue) override;
  // No replacement by the queue's timer class: the same as initPrivateWithQueue.
  Ref<HBDispatchTimer> initWithQueue(const ProtoRef<HBDispatchQueueing>& queue) override {
    return initPrivateWithQueue(queue);
  }

  void setStartIntervalFromNowRepetitionIntervalLeewayUseWallTime(double startInterval, double repetitionInterval,
                                                                 double leeway, bool useWallTime) override;
  void setFireIntervalFromNowLeewayUseWallTime(double fireInterval, double leeway, bool useWallTime) override;
  void setEventBlock(std::function<void()> block) override;
  void setCancelBlock(std::function<void()> block) override;
  void cancel() override;
  void suspend() override;
  void resume() override;

  uint64_t fireCount() const override { return 1; }
  bool isCancelled() const override;
  uint64_t data() const override;
  dispatch::Source* underlyingSource() const override;

  // The NSTimer's action.
  void fire(const Ref<NSTimer>& timer);

protected:
  HBDispatchFoundationTimer() = default;
  void dealloc() override;

private:
  // Runs the block at once on the main thread, else asynchronously on the main queue.
  void executeBlockOnMainThread(std::function<void()> block);
  void setStartIntervalAndStartTimer(double startInterval);
  void startTimerIfNecessary();
  void dropTimer();

  // Main thread only, after initialisation.
  Ref<NSTimer> timer_;
  std::function<void()> handler_;  // empty once cancelled
  std::function<void()> cancelHandler_;
  double repetitionInterval_ = 0;  // seconds; 0 for single shot
  Ref<NSDate> fireDate_;
  int32_t suspendCount_ = 0;
};
