// NSOperationQueue: runs block operations on a dispatch queue, in order.
#pragma once

#include "HBFoundation/Platform/Dispatch/Group.h"
#include "HBFoundation/Platform/Dispatch/Queue.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

// The subset the system uses: block operations run one at a time on the underlying dispatch
// queue (a private serial queue unless one is set), in the order added. Any thread.
class NSOperationQueue : public NSObject {
  HB_OBJECT(NSOperationQueue, NSObject)
public:
  Ref<NSOperationQueue> init();

  void addOperationWithBlock(std::function<void()> block);
  // Blocks the caller until every operation added so far has run.
  void waitUntilAllOperationsAreFinished();
  uint64_t operationCount() const { return count_.load(); }

  QString name() const;
  void setName(const QString& name);
  dispatch::QueueRef underlyingQueue() const;
  // Only while no operation is queued, as on the platform; raises otherwise.
  void setUnderlyingQueue(dispatch::QueueRef queue);

protected:
  NSOperationQueue() = default;

private:
  mutable std::mutex mutex_;
  QString name_;                  // guarded by mutex_
  dispatch::QueueRef queue_;      // guarded by mutex_
  dispatch::GroupRef group_;
  std::atomic<uint64_t> count_{0};
};
