// NSOperationQueue: block operations over a dispatch queue and a group for waiting.
#include "HBFoundation/Platform/Foundation/NSOperationQueue.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSOperationQueue, NSObject) {}

Ref<NSOperationQueue> NSOperationQueue::init() {
  queue_ = dispatch::Queue::createSerial(QStringLiteral("NSOperationQueue"));
  group_ = dispatch::Group::create();
  return this;
}

void NSOperationQueue::addOperationWithBlock(std::function<void()> block) {
  count_.fetch_add(1);
  group_->async(underlyingQueue(), [self = Ref<NSOperationQueue>(this), block = std::move(block)]() mutable {
    block();
    block = nullptr;
    self->count_.fetch_sub(1);
  });
}

void NSOperationQueue::waitUntilAllOperationsAreFinished() { group_->wait(dispatch::Time::distantFuture()); }

QString NSOperationQueue::name() const {
  std::lock_guard lock(mutex_);
  return name_;
}

void NSOperationQueue::setName(const QString& name) {
  std::lock_guard lock(mutex_);
  name_ = name;
}

dispatch::QueueRef NSOperationQueue::underlyingQueue() const {
  std::lock_guard lock(mutex_);
  return queue_;
}

void NSOperationQueue::setUnderlyingQueue(dispatch::QueueRef queue) {
  if (count_.load() != 0) {
    NSException::raise(NSInvalidArgumentException,
                       QStringLiteral("operation queue must be empty in order to change underlying dispatch queue"));
  }
  std::lock_guard lock(mutex_);
  queue_ = queue ? std::move(queue) : dispatch::Queue::createSerial(QStringLiteral("NSOperationQueue"));
}
