// HBDispatchFoundationTimer: the dispatch timer's interface over a main-run-loop NSTimer.
#include "HBFoundation/GCD/HBDispatchFoundationTimer.h"

#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSThread.h"
#include "HBFoundation/Platform/RunLoop/NSRunLoop.h"
#include "HBFoundation/Platform/RunLoop/NSTimer.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDispatchFoundationTimer, HBDispatchTimer) {}

Ref<HBDispatchTimer> HBDispatchFoundationTimer::initPrivateWithQueue(const ProtoRef<HBDispatchQueueing>&) {
  handler_ = [] {};
  isDisabled_.store(1);
  suspendCount_ = 1;
  return this;
}

void HBDispatchFoundationTimer::executeBlockOnMainThread(std::function<void()> block) {
  if (NSThread::isMainThread()) {
    block();
    return;
  }
  HBDispatchQueue::mainQueue()->asynchronouslyDispatchBlock([self = Ref<HBDispatchFoundationTimer>(this), block] { block(); });
}

void HBDispatchFoundationTimer::dropTimer() {
  if (!timer_) return;
  timer_->invalidate();
  timer_ = nullptr;
}

void HBDispatchFoundationTimer::setStartIntervalFromNowRepetitionIntervalLeewayUseWallTime(double startInterval,
                                                                                          double repetitionInterval,
                                                                                          double, bool) {
  executeBlockOnMainThread([this, startInterval, repetitionInterval] {
    if (!handler_) return;
    if (timer_ && timer_->timeInterval() != repetitionInterval) dropTimer();
    repetitionInterval_ = repetitionInterval;
    setStartIntervalAndStartTimer(startInterval);
  });
}

void HBDispatchFoundationTimer::setFireIntervalFromNowLeewayUseWallTime(double fireInterval, double, bool) {
  executeBlockOnMainThread([this, fireInterval] {
    if (!handler_) return;
    if (timer_ && timer_->timeInterval() != 0) dropTimer();
    repetitionInterval_ = 0;
    setStartIntervalAndStartTimer(fireInterval);
  });
}

void HBDispatchFoundationTimer::setStartIntervalAndStartTimer(double startInterval) {
  const Ref<NSDate> date = NSDate::dateWithTimeIntervalSinceNow(startInterval);
  if (timer_) {
    timer_->setFireDate(date);
    return;
  }
  fireDate_ = date;
  if (suspendCount_ == 0) startTimerIfNecessary();
}

void HBDispatchFoundationTimer::startTimerIfNecessary() {
  if (!fireDate_) return;
  const bool repeats = repetitionInterval_ > 0;
  timer_ = NSTimer::alloc()->initWithFireDateIntervalRepeatsBlock(
      fireDate_, repetitionInterval_, repeats, [weakSelf = WeakRef<HBDispatchFoundationTimer>(this)](Ref<NSTimer> timer) {
        if (const Ref<HBDispatchFoundationTimer> self = weakSelf.lock()) {
          self->fire(timer);
        } else {
          timer->invalidate();
        }
      });
  NSRunLoop::mainRunLoop()->addTimerForMode(timer_, NSRunLoopCommonModes.string());
}

void HBDispatchFoundationTimer::fire(const Ref<NSTimer>& timer) {
  if (timer->timeInterval() == 0) {  // single shot: nothing is armed any more
    fireDate_ = nullptr;
    repetitionInterval_ = 0;
    timer_ = nullptr;
  }
  if (const std::function<void()> handler = handler_) handler();
}

void HBDispatchFoundationTimer::setEventBlock(std::function<void()> block) {
  executeBlockOnMainThread([this, block = std::move(block)] {
    if (handler_) handler_ = block ? block : [] {};  // a nil block leaves an empty one: nil means cancelled
  });
}

void HBDispatchFoundationTimer::setCancelBlock(std::function<void()> block) {
  executeBlockOnMainThread([this, block = std::move(block)] { cancelHandler_ = block; });
}

void HBDispatchFoundationTimer::cancel() {
  executeBlockOnMainThread([this] {
    if (!handler_) return;
    handler_ = nullptr;
    dropTimer();
    if (const std::function<void()> cancelHandler = std::exchange(cancelHandler_, nullptr)) cancelHandler();
  });
}

void HBDispatchFoundationTimer::suspend() {
  executeBlockOnMainThread([this] {
    if (suspendCount_++ != 0 || !timer_) return;
    fireDate_ = timer_->fireDate();
    repetitionInterval_ = timer_->timeInterval();
    dropTimer();
  });
}

void HBDispatchFoundationTimer::resume() {
  executeBlockOnMainThread([this] {
    if (suspendCount_-- == 1 && handler_) startTimerIfNecessary();
  });
}

bool HBDispatchFoundationTimer::isCancelled() const {
  NSException::raiseFormat(NSInternalInconsistencyException, u"isCancelled is not yet implemented in HBDispatchFoundationTimer"_qs);
  return false;
}

uint64_t HBDispatchFoundationTimer::data() const {
  NSException::raiseFormat(NSInternalInconsistencyException, u"HBDispatchFoundationTimer has no dispatch data"_qs);
  return 0;
}

dispatch::Source* HBDispatchFoundationTimer::underlyingSource() const {
  NSException::raiseFormat(NSInternalInconsistencyException, u"HBDispatchFoundationTimer has no dispatch source"_qs);
  return nullptr;
}

void HBDispatchFoundationTimer::dealloc() {
  // The NSTimer holds us weakly; stop it on the main thread, where it lives.
  if (Ref<NSTimer> timer = std::move(timer_)) {
    if (NSThread::isMainThread()) {
      timer->invalidate();
    } else {
      HBDispatchQueue::mainQueue()->asynchronouslyDispatchBlock([timer] { timer->invalidate(); });
    }
  }
  HBDispatchTimer::dealloc();
}
