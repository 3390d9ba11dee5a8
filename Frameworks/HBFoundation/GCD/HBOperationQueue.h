// HBOperationQueue: an operation queue whose work runs on a given queue wrapper.
#pragma once

#include "HBFoundation/Platform/Foundation/NSOperationQueue.h"

class HBDispatchQueue;

// Keeps the wrapper for its life. Any thread.
class HBOperationQueue : public NSOperationQueue {
  HB_OBJECT(HBOperationQueue, NSOperationQueue)
public:
  static Ref<HBOperationQueue> operationQueueWithUnderlyingDispatchQueue(const Ref<HBDispatchQueue>& queue);
  Ref<HBOperationQueue> initWithUnderlyingDispatchQueue(const Ref<HBDispatchQueue>& queue);

  void asCurrentDispatchQueuePerformBlock(dispatch::Block block);
  Ref<HBDispatchQueue> dispatchQueue() const { return _dispatchQueue; }

protected:
  HBOperationQueue() = default;

private:
  Ref<HBDispatchQueue> _dispatchQueue;
};
