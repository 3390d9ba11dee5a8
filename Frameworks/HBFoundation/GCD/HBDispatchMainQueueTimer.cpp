// HBDispatchMainQueueTimer: counting on the timer queue, firing on the main run loop.
#include "HBFoundation/GCD/HBDispatchMainQueueTimer.h"

#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/RunLoop/NSRunLoop.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDispatchMainQueueTimer, HBDispatchTimer) {}

Ref<HBDispatchTimer> HBDispatchMainQueueTimer::initPrivateWithQueue(const ProtoRef<HBDispatchQueueing>& queue) {
  const Ref<HBDispatchMainQueue> mainQueue =
      queue ? queue->dispatchQueueForNativeAPIs().object().as<HBDispatchMainQueue>() : Ref<HBDispatchMainQueue>();
  if (!mainQueue) return nullptr;
  return initWithTypeHandleMaskOnQueue(Type::Timer, 0, 0, ProtoRef<HBDispatchQueueing>(mainQueue->timerQueue()))
      .as<HBDispatchTimer>();
}

void HBDispatchMainQueueTimer::setEventBlock(std::function<void()> block) {
  {
    std::lock_guard lock(handlerMutex_);
    if (isCancelled_.load()) return;
    _handler = block;
  }
  if (!block) {
    HBDispatchTimer::setEventBlock(nullptr);
    return;
  }
  // On the timer queue. Holds the timer weakly: a firing for a timer that is gone delivers
  // nothing.
  HBDispatchTimer::setEventBlock([weakTimer = WeakRef<HBDispatchMainQueueTimer>(this)] {
    const Ref<HBDispatchMainQueueTimer> timer = weakTimer.lock();
    if (!timer) return;
    std::function<void()> handler;
    {
      std::lock_guard lock(timer->handlerMutex_);
      handler = timer->_handler;
    }
    if (!handler) return;
    NSRunLoop::mainRunLoop()->performOnThread(
        [weakTimer, handler = std::move(handler)] {
          if (const Ref<HBDispatchMainQueueTimer> timer = weakTimer.lock()) timer->deliverFiring(handler);
        },
        {NSRunLoopCommonModes.string()}, false);
  });
}

void HBDispatchMainQueueTimer::deliverFiring(const std::function<void()>& handler) {
  // A firing handed over before a cancel made on the main thread would otherwise run after
  // the owner disposed of it.
  if (isCancelled_.load()) return;
  handler();
}

void HBDispatchMainQueueTimer::cancel() {
  isCancelled_.store(true);
  std::function<void()> handler;
  queue()->synchronouslyDispatchBlock([&] {
    std::lock_guard lock(handlerMutex_);
    handler = std::exchange(_handler, nullptr);
  });
  if (handler) {
    // The owner's block, and what it captures, is released on the main thread.
    HBDispatchQueue::mainQueue()->asynchronouslyDispatchBlock([handler = std::move(handler)] {});
  }
  HBDispatchTimer::cancel();
}
