// HBDispatchPrivateQueueingHelper, HBDispatchMainQueueingHelper: marking the running thread
// and handing platform callbacks into the owner's queue.
#include "HBFoundation/GCD/HBDispatchMainQueueingHelper.h"
#include "HBFoundation/GCD/HBDispatchPrivateQueueingHelper.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSThread.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDispatchPrivateQueueingHelper, NSObject) { b.adopts(HBDispatchQueueingHelper::protocolObject()); }
HB_IMPLEMENT_CLASS(HBDispatchMainQueueingHelper, NSObject) { b.adopts(HBDispatchQueueingHelper::protocolObject()); }

// MARK: HBDispatchPrivateQueueingHelper

Ref<HBDispatchPrivateQueueingHelper> HBDispatchPrivateQueueingHelper::initWithLabel(const QString& label) {
  _dispatchQueueLabel = label;
  return this;
}

void HBDispatchPrivateQueueingHelper::callSynchronouslyDispatchedBlockDispatchingThread(dispatch::Block block,
                                                                                       uint64_t /*unused*/) {
  _currentThread.store(NSCurrentThreadID());
  HB::ScopeExit clear([&] { _currentThread.store(0); });
  block();
}

void HBDispatchPrivateQueueingHelper::asCurrentQueuePerformBlock(dispatch::Block block) {
  callSynchronouslyDispatchedBlockDispatchingThread(std::move(block), 0);
}

void HBDispatchPrivateQueueingHelper::callAsynchronouslyDispatchedBlock(dispatch::Block& block) {
  _currentThread.store(NSCurrentThreadID());
  HB::ScopeExit clear([&] { _currentThread.store(0); });
  HB::ScopeExit release([&] { block = nullptr; });  // captures die while the mark is set
  block();
}

bool HBDispatchPrivateQueueingHelper::isCurrentDispatchQueue() {
  const uint64_t current = _currentThread.load();
  return current != 0 && (current == NSCurrentThreadID() || HBDispatchDidEnterMainThreadSynchronouslyFromThread(current));
}

ProtoRef<HBDispatchQueueing> HBDispatchPrivateQueueingHelper::dispatchQueueForNativeAPIs() {
  std::lock_guard lock(_dispatchQueueForNativeAPIsLock);
  if (!_dispatchQueueForNativeAPIs) {
    _dispatchQueueForNativeAPIs = HBDispatchQueue::serialDispatchQueueWithLabel(
        NS::stringWithFormat(QStringLiteral("Native API Queue for %@"), _dispatchQueueLabel));
  }
  return ProtoRef<HBDispatchQueueing>(_dispatchQueueForNativeAPIs);
}

// MARK: HBDispatchMainQueueingHelper

Ref<HBDispatchMainQueueingHelper> HBDispatchMainQueueingHelper::init() {
  _mainQueue = HBDispatchQueue::mainQueue();
  return this;
}

void HBDispatchMainQueueingHelper::callSynchronouslyDispatchedBlockDispatchingThread(dispatch::Block block,
                                                                                    uint64_t dispatchingThread) {
  _mainQueue->callSynchronouslyDispatchedBlockDispatchingThread(std::move(block), dispatchingThread);
}

void HBDispatchMainQueueingHelper::callAsynchronouslyDispatchedBlock(dispatch::Block& block) {
  HB::ScopeExit release([&] { block = nullptr; });
  block();
}

bool HBDispatchMainQueueingHelper::isCurrentDispatchQueue() { return NSThread::isMainThread(); }

ProtoRef<HBDispatchQueueing> HBDispatchMainQueueingHelper::dispatchQueueForNativeAPIs() {
  return ProtoRef<HBDispatchQueueing>(_mainQueue);
}

QString HBDispatchMainQueueingHelper::dispatchQueueLabel() { return _mainQueue->dispatchQueueLabel(); }
