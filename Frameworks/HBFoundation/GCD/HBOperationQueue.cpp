// HBOperationQueue: the wrapper's queue under an operation queue.
#include "HBFoundation/GCD/HBOperationQueue.h"

#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBOperationQueue, NSOperationQueue) {}

Ref<HBOperationQueue> HBOperationQueue::operationQueueWithUnderlyingDispatchQueue(const Ref<HBDispatchQueue>& queue) {
  return alloc()->initWithUnderlyingDispatchQueue(queue);
}

Ref<HBOperationQueue> HBOperationQueue::initWithUnderlyingDispatchQueue(const Ref<HBDispatchQueue>& queue) {
  if (!NSOperationQueue::init()) return nullptr;
  _dispatchQueue = queue;
  setUnderlyingQueue(dispatch::QueueRef(queue->underlyingQueue()));
  return this;
}

void HBOperationQueue::asCurrentDispatchQueuePerformBlock(dispatch::Block block) {
  _dispatchQueue->asCurrentQueuePerformBlock(std::move(block));
}
