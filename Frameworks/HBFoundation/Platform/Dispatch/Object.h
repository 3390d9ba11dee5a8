// Object: the base of dispatch objects: reference count, suspension, target queue, context.
#pragma once

#include "HBFoundation/Platform/Dispatch/ObjectRef.h"

#include <atomic>
#include <mutex>

namespace dispatch {

// A plain C++ object with an intrusive atomic reference count that starts at 1 (taken over by
// ObjectRef::adopt). Suspension is counted: suspend() and resume() pair up, and resume() past
// zero is a caller bug that aborts; what suspension holds back is up to the subclass. The
// finalizer, when set, runs asynchronously on the target queue (the default global queue when
// none is set) with the context, after the last reference went. All members are thread-safe.
class Object {
public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  void retain() noexcept {
    if (!isImmortal_) references_.fetch_add(1, std::memory_order_relaxed);
  }
  void release() noexcept {
    if (!isImmortal_ && references_.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy();
  }

  void suspend();
  void resume();
  bool isSuspended() const { return suspendCount_.load(std::memory_order_acquire) > 0; }

  // Where the object's work runs: a queue's blocks, a source's handlers. Nil: the default.
  void setTargetQueue(QueueRef queue);
  QueueRef targetQueue() const;

  void* context() const { return context_.load(std::memory_order_acquire); }
  void setContext(void* context) { context_.store(context, std::memory_order_release); }
  void setFinalizer(void (*finalizer)(void* context)) {
    finalizer_.store(finalizer, std::memory_order_release);
  }

protected:
  explicit Object(int initialSuspendCount = 0);
  virtual ~Object();

  // Marks a process-wide object (global and main queues) whose count is never touched, so
  // that every thread retaining it does not contend on one cache line.
  void makeImmortal() { isImmortal_ = true; }

  // The suspend count left zero. Runs on the thread that called suspend(), no lock held.
  virtual void suspended() {}
  // The suspend count went back to zero (or a source was activated). Runs on the thread that
  // called resume(), with no lock held.
  virtual void resumed() {}
  // Whether suspend() and resume() count at all; the global queues ignore them.
  virtual bool isSuspendable() const { return true; }
  // The target queue was set to target (nil: none). Runs under the lock guarding the target,
  // so calls come in the order the targets were set; must not call targetQueue() or
  // setTargetQueue().
  virtual void targetChanged(const QueueRef& /*target*/) {}

private:
  void destroy() noexcept;

  std::atomic<int> references_{1};
  std::atomic<int> suspendCount_;
  bool isImmortal_ = false;
  std::atomic<void*> context_{nullptr};
  std::atomic<void (*)(void*)> finalizer_{nullptr};
  mutable std::mutex targetMutex_;
  QueueRef target_;  // guarded by targetMutex_
};

}  // namespace dispatch
