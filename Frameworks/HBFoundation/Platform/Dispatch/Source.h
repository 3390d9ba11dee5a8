// Source: an event source whose handler runs on a target queue; timers for now.
#pragma once

#include "HBFoundation/Platform/Dispatch/Block.h"
#include "HBFoundation/Platform/Dispatch/Object.h"
#include "HBFoundation/Platform/Dispatch/Time.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace dispatch {

// Sources start suspended: set handlers and the timer, then resume() once to activate. Events
// arriving while suspended are counted and delivered in one handler run after resume(); so are
// firings missed while a handler was queued or running: data() tells the handler how many. The
// event handler never runs concurrently with itself, even on a concurrent target.
//
// cancel() stops further handler runs (one already running finishes) and submits the cancel
// handler once, after any running event handler, asynchronously on the target queue; then
// both handlers are released. The cancel handler is submitted whether or not the source is
// suspended (the simplest rule where the platform's documentation is silent). An active timer
// keeps its source alive until cancelled. Descriptor, process and signal sources will add
// create functions here. All members are thread-safe.
//
// States, under mutex_: inactive (never resumed) -> active -> cancelled.
class Source final : public Object {
public:
  // An interval of kOneShot fires once.
  static constexpr int64_t kOneShot = INT64_MAX;

  static SourceRef createTimer(QueueRef queue);

  // First firing at start, then every interval (kOneShot: once), each up to leeway late so the
  // timer thread can fire several at one wake-up. Replaces an earlier setting.
  void setTimer(Time start, int64_t intervalNanoseconds, int64_t leewayNanoseconds);

  void setEventHandler(std::function<void()> handler);
  void setCancelHandler(Block handler);

  void cancel();
  bool isCancelled() const;

  // In the event handler: events since the handler's previous run (missed firings coalesce).
  uint64_t data() const { return data_.load(std::memory_order_acquire); }

protected:
  void resumed() override;

private:
  explicit Source(QueueRef queue);

  void armLocked();
  void fire(uint64_t generation);
  void deliverLocked();
  void runEventHandler();
  std::function<void()> finishCancelLocked();  // returns the event handler to destroy

  mutable std::mutex mutex_;
  bool isActive_ = false;  // everything below guarded by mutex_
  bool isCancelled_ = false;
  bool isHandlerBusy_ = false;     // a handler run is submitted or running
  bool isCancelSubmitted_ = false;
  std::function<void()> handler_;
  Block cancelHandler_;
  Time deadline_ = Time::distantFuture();  // next firing
  int64_t interval_ = kOneShot;
  int64_t leeway_ = 0;
  uint64_t armGeneration_ = 0;  // ignores a firing already under way when re-armed
  uint64_t timer_ = 0;          // TimerThread id; 0 when not armed
  uint64_t pending_ = 0;        // events not yet handed to the handler
  std::atomic<uint64_t> data_{0};
};

}  // namespace dispatch
