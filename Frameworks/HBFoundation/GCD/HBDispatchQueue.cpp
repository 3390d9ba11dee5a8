// HBDispatchQueue: the shared wrappers, the dispatch kinds and the asynchronous, delayed and
// synchronous forms of every queue class.
#include "HBFoundation/GCD/HBDispatchQueue.h"

#include "HBFoundation/GCD/HBDispatchGroup.h"
#include "HBFoundation/GCD/HBDispatchMainQueueTimer.h"
#include "HBFoundation/Platform/Dispatch/Group.h"
#include "HBFoundation/Platform/Dispatch/MainQueue.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSThread.h"
#include "HBFoundation/Platform/RunLoop/NSRunLoop.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <cmath>
#include <exception>
#include <memory>

HB_PROTOCOL(HBDispatchQueueLabeling, "HBDispatchQueueLabeling");
HB_PROTOCOL(HBDispatchQueueing, "HBDispatchQueueing", HBDispatchQueueLabeling::protocolObject());
HB_PROTOCOL(HBDispatchQueueingHelper, "HBDispatchQueueingHelper", HBDispatchQueueLabeling::protocolObject());

HB_IMPLEMENT_CLASS(HBDispatchQueue, HBDispatchObject) { b.adopts(HBDispatchQueueing::protocolObject()); }
HB_IMPLEMENT_CLASS(HBSerialDispatchQueue, HBDispatchQueue) {}
HB_IMPLEMENT_CLASS(HBConcurrentDispatchQueue, HBDispatchQueue) {}
HB_IMPLEMENT_CLASS(HBDispatchMainQueue, HBDispatchQueue) {}

namespace {

// The shared wrappers, made together on the first use of any of them; immortal.
struct SharedQueues {
  HBDispatchMainQueue* main;
  HBDispatchQueue* low;
  HBDispatchQueue* normal;
  HBDispatchQueue* high;
};

const SharedQueues& sharedQueues() {
  static const SharedQueues queues = [] {
    SharedQueues q;
    q.main = HBDispatchMainQueue::alloc()->initWithUnderlyingObject(dispatch::Queue::main()).detach();
    q.low = HBDispatchQueue::alloc()->initWithUnderlyingObject(dispatch::Queue::global(dispatch::Priority::Low)).detach();
    q.normal = HBDispatchQueue::alloc()->initWithUnderlyingObject(dispatch::Queue::global(dispatch::Priority::Default)).detach();
    q.high = HBDispatchQueue::alloc()->initWithUnderlyingObject(dispatch::Queue::global(dispatch::Priority::High)).detach();
    return q;
  }();
  return queues;
}

// dispatch::Block is move-only; the run loop's hand-over keeps a copyable callable.
std::function<void()> copyable(dispatch::Block block) {
  auto shared = std::make_shared<dispatch::Block>(std::move(block));
  return [shared] {
    (*shared)();
    *shared = nullptr;  // captures die on the thread that ran the block
  };
}

}  // namespace

// MARK: HBDispatchQueue

Ref<HBDispatchMainQueue> HBDispatchQueue::mainQueue() { return sharedQueues().main; }
Ref<HBDispatchQueue> HBDispatchQueue::globalLowPriorityQueue() { return sharedQueues().low; }
Ref<HBDispatchQueue> HBDispatchQueue::globalDefaultPriorityQueue() { return sharedQueues().normal; }
Ref<HBDispatchQueue> HBDispatchQueue::globalHighPriorityQueue() { return sharedQueues().high; }

Ref<HBSerialDispatchQueue> HBDispatchQueue::serialDispatchQueueWithLabel(const QString& label) {
  dispatch::QueueRef queue = dispatch::Queue::createSerial(label);
  if (!queue) HBAssert(false, "could not create a serial dispatch queue (%@, GCD/HBDispatchQueue)", label);
  Ref<HBSerialDispatchQueue> wrapper = HBSerialDispatchQueue::alloc();
  wrapper->initWithUnderlyingObject(std::move(queue));
  return wrapper;
}

Ref<HBConcurrentDispatchQueue> HBDispatchQueue::concurrentDispatchQueueWithLabel(const QString& label) {
  dispatch::QueueRef queue = dispatch::Queue::createConcurrent(label);
  if (!queue) HBAssert(false, "could not create a concurrent dispatch queue (%@, GCD/HBDispatchQueue)", label);
  Ref<HBConcurrentDispatchQueue> wrapper = HBConcurrentDispatchQueue::alloc();
  wrapper->initWithUnderlyingObject(std::move(queue));
  return wrapper;
}

void HBDispatchQueue::setMapsMainQueueToFoundation(bool maps) { mainQueue()->setMapToFoundation(maps); }

bool HBDispatchQueue::mapsMainQueueToFoundation() { return mainQueue()->mapToFoundation(); }

Ref<HBDispatchQueue> HBDispatchQueue::initWithUnderlyingObject(dispatch::QueueRef queue) {
  HBDispatchObject::initWithUnderlyingObject(std::move(queue));
  return this;
}

QString HBDispatchQueue::label() const {
  const QString& l = underlyingQueue()->label();
  return l.isEmpty() ? QString() : l;
}

dispatch::Block HBDispatchQueue::wrapAsynchronousBlock(dispatch::Block block) {
  // One queue item holds the block and the wrapper; the wrapper's reference goes last.
  return [self = Ref<HBDispatchQueue>(this), block = std::move(block)]() mutable {
    block();
    block = nullptr;
  };
}

void HBDispatchQueue::asynchronouslyDispatchBlock(dispatch::Block block) {
  underlyingQueue()->async(wrapAsynchronousBlock(std::move(block)));
}

void HBDispatchQueue::asynchronouslyDispatchBlockInGroup(dispatch::Block block, const Ref<HBDispatchGroup>& group) {
  group->underlyingGroup()->async(dispatch::QueueRef(underlyingQueue()), wrapAsynchronousBlock(std::move(block)));
}

void HBDispatchQueue::asynchronouslyDispatchAfterDelayUseWallTimeBlock(double delay, bool useWallTime,
                                                                       dispatch::Block block) {
  if (delay == 0.0) {
    asynchronouslyDispatchBlock(std::move(block));  // the subclass's route, the main queue's run loop included
    return;
  }
  const double nanoseconds = delay * 1e9;
  // Truncated to 64 bits as the platform does; saturate instead of overflowing.
  const int64_t delta = nanoseconds >= 9.2e18 ? INT64_MAX : nanoseconds <= -9.2e18 ? INT64_MIN : int64_t(nanoseconds);
  const dispatch::Time when = useWallTime ? dispatch::Time::afterWall(delta) : dispatch::Time::afterHost(delta);
  underlyingQueue()->after(when, wrapAsynchronousBlock(std::move(block)));
}

void HBDispatchQueue::asynchronouslyDispatchAfterDateBlock(const Ref<NSDate>& date, dispatch::Block block) {
  underlyingQueue()->after(HBDispatchTimeFromDate(date), wrapAsynchronousBlock(std::move(block)));
}

void HBDispatchQueue::synchronouslyDispatchBlock(dispatch::Block block) {
  // Global and concurrent queues: run on the queue, on the calling thread, and return after.
  underlyingQueue()->sync(std::move(block));
}

void HBDispatchQueue::synchronouslyDispatchBlockTimes(HB::FunctionRef<void(uint64_t)> block, uint64_t count) {
  if (count == 0) return;
  underlyingQueue()->apply(size_t(count), [&](size_t index) { block(uint64_t(index)); });
}

void HBDispatchQueue::dynamicallyDispatchBlock(dispatch::Block block) {
  if (isCurrentDispatchQueue()) {
    block();
    return;
  }
  asynchronouslyDispatchBlock(std::move(block));
}

void HBDispatchQueue::withDispatchKindDispatchBlock(HBDispatchKind kind, dispatch::Block block) {
  switch (kind) {  // any other value runs nothing
    case HBDispatchKindSynchronous: synchronouslyDispatchBlock(std::move(block)); break;
    case HBDispatchKindAsynchronous: asynchronouslyDispatchBlock(std::move(block)); break;
    case HBDispatchKindDynamic: dynamicallyDispatchBlock(std::move(block)); break;
  }
}

void HBDispatchQueue::asCurrentQueuePerformBlock(dispatch::Block block) { block(); }

NSClass* HBDispatchQueue::dispatchTimerClass() { return HBDispatchTimer::classObject(); }

// MARK: HBSerialDispatchQueue

dispatch::Block HBSerialDispatchQueue::wrapAsynchronousBlock(dispatch::Block block) {
  return [self = Ref<HBSerialDispatchQueue>(this), block = std::move(block)]() mutable {
    self->_currentThread.store(NSCurrentThreadID());
    HB::ScopeExit clear([&] { self->_currentThread.store(0); });
    block();
    block = nullptr;  // captures die while the mark is set
  };
}

void HBSerialDispatchQueue::synchronouslyDispatchBlock(dispatch::Block block) {
  if (isCurrentDispatchQueue()) {
    block();  // inline: the marking stays as it is
    return;
  }
  underlyingQueue()->sync([this, &block] {
    _currentThread.store(NSCurrentThreadID());
    HB::ScopeExit clear([&] { _currentThread.store(0); });
    block();
  });
}

void HBSerialDispatchQueue::asCurrentQueuePerformBlock(dispatch::Block block) {
  _currentThread.store(NSCurrentThreadID());
  HB::ScopeExit clear([&] { _currentThread.store(0); });
  block();
}

bool HBSerialDispatchQueue::isCurrentDispatchQueue() {
  const uint64_t current = _currentThread.load();
  if (current == 0) return false;
  return current == NSCurrentThreadID() || HBDispatchDidEnterMainThreadSynchronouslyFromThread(current);
}

// MARK: HBConcurrentDispatchQueue

void HBConcurrentDispatchQueue::asynchronouslyDispatchBarrierBlock(dispatch::Block block) {
  underlyingQueue()->asyncBarrier(wrapAsynchronousBlock(std::move(block)));
}

void HBConcurrentDispatchQueue::synchronouslyDispatchBarrierBlock(dispatch::Block block) {
  underlyingQueue()->syncBarrier(std::move(block));
}

// MARK: HBDispatchMainQueue

Ref<HBDispatchMainQueue> HBDispatchMainQueue::initWithUnderlyingObject(dispatch::QueueRef queue) {
  HBDispatchQueue::initWithUnderlyingObject(std::move(queue));
  _timerQueue = serialDispatchQueueWithLabel(QStringLiteral("MainQueueTimer"));
  return this;
}

void HBDispatchMainQueue::asynchronouslyDispatchBlock(dispatch::Block block) {
  if (!mapToFoundation()) {
    HBDispatchQueue::asynchronouslyDispatchBlock(std::move(block));
    return;
  }
  NSRunLoop::mainRunLoop()->performOnThread(copyable(wrapAsynchronousBlock(std::move(block))),
                                            {NSRunLoopCommonModes.string()}, false);
}

void HBDispatchMainQueue::synchronouslyDispatchBlock(dispatch::Block block) {
  if (NSThread::isMainThread()) {
    block();
    return;
  }
  const uint64_t caller = NSCurrentThreadID();
  // The waiting thread sees the block's exception, as with any synchronous dispatch.
  std::exception_ptr failure;
  auto wrapper = [this, caller, &block, &failure] {
    try {
      callSynchronouslyDispatchedBlockDispatchingThread(std::move(block), caller);
    } catch (...) {
      failure = std::current_exception();
    }
  };
  if (mapToFoundation()) {
    NSRunLoop::mainRunLoop()->performOnThread(wrapper, {NSRunLoopCommonModes.string()}, true);
  } else {
    underlyingQueue()->sync(wrapper);
  }
  if (failure) std::rethrow_exception(failure);
}

void HBDispatchMainQueue::asCurrentQueuePerformBlock(dispatch::Block block) { block(); }

bool HBDispatchMainQueue::isCurrentDispatchQueue() { return NSThread::isMainThread(); }

NSClass* HBDispatchMainQueue::dispatchTimerClass() {
  return mapToFoundation() ? HBDispatchMainQueueTimer::classObject() : HBDispatchTimer::classObject();
}

void HBDispatchMainQueue::callBlock(dispatch::Block block) { block(); }

void HBDispatchMainQueue::callSynchronouslyDispatchedBlockDispatchingThread(dispatch::Block block,
                                                                           uint64_t dispatchingThread) {
  _synchronouslyEnteredFromThread.store(dispatchingThread);
  HB::ScopeExit clear([&] { _synchronouslyEnteredFromThread.store(0); });
  block();
}

// MARK: Free functions

dispatch::Time HBDispatchTimeFromDate(const Ref<NSDate>& date) {
  const double since1970 = date ? date->timeIntervalSince1970() : 0.0;
  const double whole = std::floor(since1970);
  timespec when{};
  when.tv_sec = time_t(whole);
  when.tv_nsec = long((since1970 - whole) * 1e9);
  return dispatch::Time::wallFromTimespec(&when, 0);
}

bool HBDispatchDidEnterMainThreadSynchronouslyFromThread(uint64_t thread) {
  return thread != 0 && NSThread::isMainThread() &&
         thread == HBDispatchQueue::mainQueue()->synchronouslyEnteredFromThread();
}

void HBDispatchCallBlockFromNativeAPI(const ProtoRef<HBDispatchQueueing>& queue, dispatch::Block block) {
  ProtoRef<HBDispatchQueueing> nativeQueue = queue->dispatchQueueForNativeAPIs();
  if (nativeQueue == queue) {
    queue->asCurrentQueuePerformBlock(std::move(block));  // already on the queue: mark it
  } else {
    queue->synchronouslyDispatchBlock(std::move(block));  // the native-API queue waits
  }
}

std::function<void()> HBDispatchCreateNativeAPIWrapperBlock(const ProtoRef<HBDispatchQueueing>& queue,
                                                            std::function<void()> block) {
  return [queue, block = std::move(block)] { HBDispatchCallBlockFromNativeAPI(queue, [&] { block(); }); };
}
