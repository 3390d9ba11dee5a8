// HBDispatchTimer: a timer source on a queue: repeating, single-shot and debouncing timers.
#pragma once

#include "HBFoundation/GCD/HBDispatchSource.h"

// Every debounce, autosave, idle and polling timer is one of these, kept by its owner, re-armed
// and cancelled. The class a timer gets is the one its queue's native-API queue names
// (dispatchTimerClass): this class for serial and global queues, the main-queue form for the
// main queue. Times are seconds from now on the host clock, or on the wall clock with
// useWallTime. Debouncing: keep one single-shot timer and call setFireIntervalFromNow… on every
// request; each call moves the firing to now plus the interval, and a call after the firing
// arms it again. Any thread.
class HBDispatchTimer : public HBDispatchSource {
  HB_OBJECT(HBDispatchTimer, HBDispatchSource)
public:
  // A running timer of the queue's timer class.
  static Ref<HBDispatchTimer> enabledTimerWithQueueStartIntervalFromNowRepetitionIntervalLeewayUseWallTimeEventBlock(
      const ProtoRef<HBDispatchQueueing>& queue, double startInterval, double repetitionInterval, double leeway,
      bool useWallTime, std::function<void()> block);
  static Ref<HBDispatchTimer> enabledSingleShotTimerWithQueueFireIntervalFromNowLeewayUseWallTimeEventBlock(
      const ProtoRef<HBDispatchQueueing>& queue, double fireInterval, double leeway, bool useWallTime,
      std::function<void()> block);

  Ref<HBDispatchTimer> initAndEnableWithQueueStartIntervalFromNowRepetitionIntervalLeewayUseWallTimeEventBlock(
      const ProtoRef<HBDispatchQueueing>& queue, double startInterval, double repetitionInterval, double leeway,
      bool useWallTime, std::function<void()> block);
  Ref<HBDispatchTimer> initAndEnableWithQueueFireIntervalFromNowLeewayUseWallTimeEventBlock(
      const ProtoRef<HBDispatchQueueing>& queue, double fireInterval, double leeway, bool useWallTime,
      std::function<void()> block);
  // A new, disabled timer of the queue's timer class (not necessarily the receiver's class).
  virtual Ref<HBDispatchTimer> initWithQueue(const ProtoRef<HBDispatchQueueing>& queue);
  virtual Ref<HBDispatchTimer> initPrivateWithQueue(const ProtoRef<HBDispatchQueueing>& queue);

  // Arms (or re-arms from now) a repeating timer. A repetition interval of 0 or less fires once.
  virtual void setStartIntervalFromNowRepetitionIntervalLeewayUseWallTime(double startInterval,
                                                                         double repetitionInterval, double leeway,
                                                                         bool useWallTime);
  // Arms (or moves, or re-arms after firing) a single firing.
  virtual void setFireIntervalFromNowLeewayUseWallTime(double fireInterval, double leeway, bool useWallTime);

  // Firings since the event block last ran.
  virtual uint64_t fireCount() const { return data(); }

protected:
  HBDispatchTimer() = default;
};

// Seconds as nanoseconds, truncated, saturating at the ends of 64 bits.
int64_t HBDispatchNanosecondsFromSeconds(double seconds);
