// HBDispatchPrivateQueueingHelper: the current-queue logic for an owner that runs on a
// private queue it does not create itself (a context or coordinator on its own queue).
#pragma once

#include "HBFoundation/GCD/HBDispatchQueueing.h"

#include <atomic>
#include <mutex>

class HBSerialDispatchQueue;

// The owner routes every block the platform runs on its queue through this helper. Platform
// callbacks arrive on a separate serial queue "Native API Queue for <label>", made on first
// request, and enter the owner's queue synchronously from there. Any thread.
class HBDispatchPrivateQueueingHelper : public NSObject, virtual public HBDispatchQueueingHelper {
  HB_OBJECT(HBDispatchPrivateQueueingHelper, NSObject)
public:
  Ref<HBDispatchPrivateQueueingHelper> init() { return initWithLabel(QString()); }
  Ref<HBDispatchPrivateQueueingHelper> initWithLabel(const QString& label);

  void callSynchronouslyDispatchedBlockDispatchingThread(dispatch::Block block, uint64_t dispatchingThread) override;
  void asCurrentQueuePerformBlock(dispatch::Block block) override;
  void callAsynchronouslyDispatchedBlock(dispatch::Block& block) override;
  bool isCurrentDispatchQueue() override;
  ProtoRef<HBDispatchQueueing> dispatchQueueForNativeAPIs() override;
  QString dispatchQueueLabel() override { return _dispatchQueueLabel; }

protected:
  HBDispatchPrivateQueueingHelper() = default;

private:
  std::atomic<uint64_t> _currentThread{0};
  std::mutex _dispatchQueueForNativeAPIsLock;
  QString _dispatchQueueLabel;
  Ref<HBSerialDispatchQueue> _dispatchQueueForNativeAPIs;  // guarded by the lock
};
