// HBDispatchTimer: choosing the timer class, arming and re-arming.
#include "HBFoundation/GCD/HBDispatchTimer.h"

#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDispatchTimer, HBDispatchSource) {}

namespace {

NSClass* timerClassForQueue(const ProtoRef<HBDispatchQueueing>& queue) {
  const Ref<HBDispatchQueue> native =
      queue ? queue->dispatchQueueForNativeAPIs().object().as<HBDispatchQueue>() : Ref<HBDispatchQueue>();
  return native ? native->dispatchTimerClass() : HBDispatchTimer::classObject();
}

Ref<HBDispatchTimer> newTimerForQueue(const ProtoRef<HBDispatchQueueing>& queue) {
  return timerClassForQueue(queue)->createInstance().as<HBDispatchTimer>();
}

}  // namespace

int64_t HBDispatchNanosecondsFromSeconds(double seconds) {
  const double nanoseconds = seconds * 1e9;
  if (nanoseconds >= 9.2e18) return INT64_MAX;
  if (nanoseconds <= -9.2e18) return INT64_MIN;
  return int64_t(nanoseconds);
}

Ref<HBDispatchTimer> HBDispatchTimer::enabledTimerWithQueueStartIntervalFromNowRepetitionIntervalLeewayUseWallTimeEventBlock(
    const ProtoRef<HBDispatchQueueing>& queue, double startInterval, double repetitionInterval, double leeway,
    bool useWallTime, std::function<void()> block) {
  const Ref<HBDispatchTimer> timer = newTimerForQueue(queue);
  return timer ? timer->initAndEnableWithQueueStartIntervalFromNowRepetitionIntervalLeewayUseWallTimeEventBlock(
                     queue, startInterval, repetitionInterval, leeway, useWallTime, std::move(block))
               : nullptr;
}

Ref<HBDispatchTimer> HBDispatchTimer::enabledSingleShotTimerWithQueueFireIntervalFromNowLeewayUseWallTimeEventBlock(
    const ProtoRef<HBDispatchQueueing>& queue, double fireInterval, double leeway, bool useWallTime,
    std::function<void()> block) {
  const Ref<HBDispatchTimer> timer = newTimerForQueue(queue);
  return timer ? timer->initAndEnableWithQueueFireIntervalFromNowLeewayUseWallTimeEventBlock(
                     queue, fireInterval, leeway, useWallTime, std::move(block))
               : nullptr;
}

Ref<HBDispatchTimer> HBDispatchTimer::initAndEnableWithQueueStartIntervalFromNowRepetitionIntervalLeewayUseWallTimeEventBlock(
    const ProtoRef<HBDispatchQueueing>& queue, double startInterval, double repetitionInterval, double leeway,
    bool useWallTime, std::function<void()> block) {
  if (!initPrivateWithQueue(queue)) return nullptr;
  setEventBlock(std::move(block));
  setStartIntervalFromNowRepetitionIntervalLeewayUseWallTime(startInterval, repetitionInterval, leeway, useWallTime);
  enable();
  return this;
}

Ref<HBDispatchTimer> HBDispatchTimer::initAndEnableWithQueueFireIntervalFromNowLeewayUseWallTimeEventBlock(
    const ProtoRef<HBDispatchQueueing>& queue, double fireInterval, double leeway, bool useWallTime,
    std::function<void()> block) {
  if (!initPrivateWithQueue(queue)) return nullptr;
  setEventBlock(std::move(block));
  setFireIntervalFromNowLeewayUseWallTime(fireInterval, leeway, useWallTime);
  enable();
  return this;
}

Ref<HBDispatchTimer> HBDispatchTimer::initWithQueue(const ProtoRef<HBDispatchQueueing>& queue) {
  if (timerClassForQueue(queue) == class_()) return initPrivateWithQueue(queue);
  const Ref<HBDispatchTimer> replacement = newTimerForQueue(queue);
  return replacement ? replacement->initPrivateWithQueue(queue) : nullptr;
}

Ref<HBDispatchTimer> HBDispatchTimer::initPrivateWithQueue(const ProtoRef<HBDispatchQueueing>& queue) {
  return initWithTypeHandleMaskOnQueue(Type::Timer, 0, 0, queue).as<HBDispatchTimer>();
}

void HBDispatchTimer::setStartIntervalFromNowRepetitionIntervalLeewayUseWallTime(double startInterval,
                                                                                double repetitionInterval,
                                                                                double leeway, bool useWallTime) {
  const int64_t start = HBDispatchNanosecondsFromSeconds(startInterval);
  int64_t interval = HBDispatchNanosecondsFromSeconds(repetitionInterval);
  // The platform reads a repetition of 0 as "fire without pause"; no timer here wants that.
  if (interval <= 0) interval = dispatch::Source::kOneShot;
  underlyingSource()->setTimer(useWallTime ? dispatch::Time::afterWall(start) : dispatch::Time::afterHost(start),
                               interval, std::max<int64_t>(HBDispatchNanosecondsFromSeconds(leeway), 0));
}

void HBDispatchTimer::setFireIntervalFromNowLeewayUseWallTime(double fireInterval, double leeway, bool useWallTime) {
  const int64_t start = HBDispatchNanosecondsFromSeconds(fireInterval);
  // 2^63-1 nanoseconds: the one-shot interval (not the all-ones value).
  underlyingSource()->setTimer(useWallTime ? dispatch::Time::afterWall(start) : dispatch::Time::afterHost(start),
                               dispatch::Source::kOneShot,
                               std::max<int64_t>(HBDispatchNanosecondsFromSeconds(leeway), 0));
}
