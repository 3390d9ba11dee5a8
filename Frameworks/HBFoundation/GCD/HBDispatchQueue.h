// HBDispatchQueue: the object wrappers of dispatch queues: serial, concurrent, global and main.
#pragma once

#include "HBFoundation/GCD/HBDispatchObject.h"
#include "HBFoundation/GCD/HBDispatchQueueing.h"
#include "HBFoundation/Platform/Dispatch/Queue.h"
#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"

#include <atomic>

class HBDispatchGroup;
class HBSerialDispatchQueue;
class HBConcurrentDispatchQueue;
class HBDispatchMainQueue;
class NSClass;

// A wrapper of a dispatch queue. Every block dispatched asynchronously keeps its wrapper alive
// until it has run. The base class serves the three global queues; it never counts as the
// current queue, so dynamic dispatch on it is always asynchronous. Synchronous dispatch on it
// (and on the concurrent subclass) runs the block on the queue and returns when it ran. Any
// thread.
class HBDispatchQueue : public HBDispatchObject, virtual public HBDispatchQueueing {
  HB_OBJECT(HBDispatchQueue, HBDispatchObject)
public:
  static Ref<HBDispatchMainQueue> mainQueue();
  static Ref<HBDispatchQueue> globalLowPriorityQueue();
  static Ref<HBDispatchQueue> globalDefaultPriorityQueue();
  static Ref<HBDispatchQueue> globalHighPriorityQueue();
  static Ref<HBSerialDispatchQueue> serialDispatchQueueWithLabel(const QString& label);
  static Ref<HBConcurrentDispatchQueue> concurrentDispatchQueueWithLabel(const QString& label);
  static void setMapsMainQueueToFoundation(bool maps);
  static bool mapsMainQueueToFoundation();

  Ref<HBDispatchQueue> init() { return nullptr; }  // refused: wrappers are made by the class operations
  Ref<HBDispatchQueue> initWithUnderlyingObject(dispatch::QueueRef queue);

  void asynchronouslyDispatchBlock(dispatch::Block block) override;
  virtual void asynchronouslyDispatchBlockInGroup(dispatch::Block block, const Ref<HBDispatchGroup>& group);
  void asynchronouslyDispatchAfterDelayUseWallTimeBlock(double delay, bool useWallTime, dispatch::Block block) override;
  void asynchronouslyDispatchAfterDateBlock(const Ref<NSDate>& date, dispatch::Block block) override;
  void synchronouslyDispatchBlock(dispatch::Block block) override;
  // Runs block(0) … block(count - 1) on the queue and returns when all ran.
  virtual void synchronouslyDispatchBlockTimes(HB::FunctionRef<void(uint64_t)> block, uint64_t count);
  void dynamicallyDispatchBlock(dispatch::Block block) override;
  void withDispatchKindDispatchBlock(HBDispatchKind kind, dispatch::Block block) override;
  void asCurrentQueuePerformBlock(dispatch::Block block) override;
  bool isCurrentDispatchQueue() override { return false; }
  ProtoRef<HBDispatchQueueing> dispatchQueueForNativeAPIs() override { return ProtoRef<HBDispatchQueueing>(this); }
  QString dispatchQueueLabel() override { return label(); }

  // The timer class a timer made for this queue gets.
  virtual NSClass* dispatchTimerClass();
  QString label() const;  // nil when the queue has none
  dispatch::Queue* underlyingQueue() const { return static_cast<dispatch::Queue*>(impl_.get()); }

protected:
  HBDispatchQueue() = default;
  // Submits a block for later: the dispatch-kind-independent part of the asynchronous forms.
  // The serial subclass wraps it to mark the running thread.
  virtual dispatch::Block wrapAsynchronousBlock(dispatch::Block block);
};

// Marks the thread running one of its blocks, so that synchronous and dynamic dispatch from
// inside run inline instead of deadlocking, also across a synchronous round trip through the
// main thread.
class HBSerialDispatchQueue : public HBDispatchQueue {
  HB_OBJECT(HBSerialDispatchQueue, HBDispatchQueue)
public:
  void synchronouslyDispatchBlock(dispatch::Block block) override;
  void asCurrentQueuePerformBlock(dispatch::Block block) override;
  bool isCurrentDispatchQueue() override;

protected:
  HBSerialDispatchQueue() = default;
  dispatch::Block wrapAsynchronousBlock(dispatch::Block block) override;

private:
  std::atomic<uint64_t> _currentThread{0};  // the thread running a block of ours, or 0
};

class HBConcurrentDispatchQueue : public HBDispatchQueue {
  HB_OBJECT(HBConcurrentDispatchQueue, HBDispatchQueue)
public:
  void asynchronouslyDispatchBarrierBlock(dispatch::Block block);
  void synchronouslyDispatchBarrierBlock(dispatch::Block block);

protected:
  HBConcurrentDispatchQueue() = default;
};

// The main queue. While mapToFoundation is set (always, in this system) its blocks run from
// the main run loop in its common modes, in the order of dispatch; a delayed block goes
// through the dispatch core's main queue, which drains in the same modes.
class HBDispatchMainQueue : public HBDispatchQueue {
  HB_OBJECT(HBDispatchMainQueue, HBDispatchQueue)
public:
  Ref<HBDispatchMainQueue> initWithUnderlyingObject(dispatch::QueueRef queue);
  Ref<HBDispatchMainQueue> initWithLabel(const QString&) { return nullptr; }  // refused

  void asynchronouslyDispatchBlock(dispatch::Block block) override;
  void synchronouslyDispatchBlock(dispatch::Block block) override;
  void asCurrentQueuePerformBlock(dispatch::Block block) override;
  bool isCurrentDispatchQueue() override;
  NSClass* dispatchTimerClass() override;

  // The target of the run-loop performer: runs the block at once.
  void callBlock(dispatch::Block block);
  // Runs the block at once on the main thread, recording the thread that waits for it.
  void callSynchronouslyDispatchedBlockDispatchingThread(dispatch::Block block, uint64_t dispatchingThread);
  uint64_t synchronouslyEnteredFromThread() const { return _synchronouslyEnteredFromThread.load(); }

  bool mapToFoundation() const { return _mapToFoundation.load(); }
  void setMapToFoundation(bool map) { _mapToFoundation.store(map); }
  // A serial queue "MainQueueTimer" on which main-queue timers run their sources.
  Ref<HBDispatchQueue> timerQueue() const { return _timerQueue; }

protected:
  HBDispatchMainQueue() = default;

private:
  // Written and read on the main thread only; atomic so that diagnostics may read it.
  std::atomic<uint64_t> _synchronouslyEnteredFromThread{0};
  std::atomic<bool> _mapToFoundation{true};
  Ref<HBDispatchQueue> _timerQueue;
};

// The dispatch wall time of a date: its seconds since 1970 split into whole seconds and
// nanoseconds, with no further offset.
dispatch::Time HBDispatchTimeFromDate(const Ref<NSDate>& date);
// YES on the main thread while a block that `thread` dispatched synchronously onto it runs.
bool HBDispatchDidEnterMainThreadSynchronouslyFromThread(uint64_t thread);
// A block to hand to a platform interface that delivers on the queue's native-API queue: it
// enters the queue (see HBDispatchCallBlockFromNativeAPI) when called.
std::function<void()> HBDispatchCreateNativeAPIWrapperBlock(const ProtoRef<HBDispatchQueueing>& queue,
                                                            std::function<void()> block);
// Called on the queue's native-API queue: runs the block as the queue (marking it current)
// when that is the queue itself, else waits until the queue ran it.
void HBDispatchCallBlockFromNativeAPI(const ProtoRef<HBDispatchQueueing>& queue, dispatch::Block block);
