// HBDispatchMainQueueingHelper: the current-queue logic for an owner on the main queue.
#pragma once

#include "HBFoundation/GCD/HBDispatchQueueing.h"

class HBDispatchMainQueue;

// Any thread; the owner's blocks run on the main thread.
class HBDispatchMainQueueingHelper : public NSObject, virtual public HBDispatchQueueingHelper {
  HB_OBJECT(HBDispatchMainQueueingHelper, NSObject)
public:
  Ref<HBDispatchMainQueueingHelper> init();

  void callSynchronouslyDispatchedBlockDispatchingThread(dispatch::Block block, uint64_t dispatchingThread) override;
  void asCurrentQueuePerformBlock(dispatch::Block block) override { block(); }
  void callAsynchronouslyDispatchedBlock(dispatch::Block& block) override;
  bool isCurrentDispatchQueue() override;
  ProtoRef<HBDispatchQueueing> dispatchQueueForNativeAPIs() override;
  QString dispatchQueueLabel() override;

protected:
  HBDispatchMainQueueingHelper() = default;

private:
  Ref<HBDispatchMainQueue> _mainQueue;
};
