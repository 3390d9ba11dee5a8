// Source: an event source whose handler runs on a target queue: timers, descriptors, files,
// processes, signals and memory pressure.
#pragma once

#include "HBFoundation/Platform/Dispatch/Block.h"
#include "HBFoundation/Platform/Dispatch/Object.h"
#include "HBFoundation/Platform/Dispatch/Time.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

namespace dispatch {

// Sources start suspended: set handlers (and the timer), then resume() once to activate. Events
// arriving while suspended are merged and delivered in one handler run after resume(); so are
// events that arrive while a handler run is queued or running: data() tells the handler what
// they add up to. The event handler never runs concurrently with itself, even on a concurrent
// target.
//
// Kinds and their data (the platform's):
//   Timer           firings since the handler's previous run (missed firings coalesce).
//   Read            bytes that can be read without blocking (0 at end of file), where the
//                   descriptor says (pipes, sockets, terminals, regular files), else 1.
//   Write           space for writing (pipes, sockets), else 1.
//   Vnode           the kVnode… flags seen, within the mask.
//   Process         kProcessExit once the process has ended (within the mask); exitStatus()
//                   then holds its wait status when it was our child. Other process events
//                   are not reported on this system.
//   Signal          deliveries of the signal since the handler's previous run.
//   MemoryPressure  kMemoryPressureWarn / …Critical (within the mask) when the kernel reports
//                   memory stalls; never where the kernel gives no pressure information.
// Descriptor sources watch readiness one event at a time: after an event the source stays
// quiet until its handler has run, and looks again then. A regular file is always ready, so a
// read source on one fires while unread bytes remain and a write source fires after each run.
//
// cancel() stops further handler runs (one already running finishes), stops watching at once
// and submits the cancel handler once, after any running event handler, asynchronously on the
// target queue; then both handlers are released. So closing the descriptor in the cancel
// handler is safe: nothing of the source touches it any more. The cancel handler is submitted
// whether or not the source is suspended (the simplest rule where the platform's documentation
// is silent). An active source keeps itself alive until cancelled. All members are thread-safe.
//
// States, under mutex_: inactive (never resumed) -> active -> cancelled.
class Source final : public Object {
public:
  enum class Type : uint8_t { Timer, Read, Write, Vnode, Process, Signal, MemoryPressure };

  // An interval of kOneShot fires once.
  static constexpr int64_t kOneShot = INT64_MAX;

  // Vnode mask and data flags (the platform's values).
  static constexpr uint64_t kVnodeDelete = 0x1;   // unlinked (last link gone)
  static constexpr uint64_t kVnodeWrite = 0x2;    // contents written; a folder's entries changed
  static constexpr uint64_t kVnodeExtend = 0x4;   // written and grew
  static constexpr uint64_t kVnodeAttrib = 0x8;   // metadata changed
  static constexpr uint64_t kVnodeLink = 0x10;    // link count changed
  static constexpr uint64_t kVnodeRename = 0x20;  // moved
  static constexpr uint64_t kVnodeRevoke = 0x40;  // its file system went away
  // Process flags; only exit is reported here.
  static constexpr uint64_t kProcessExit = 0x80000000;
  static constexpr uint64_t kProcessFork = 0x40000000;
  static constexpr uint64_t kProcessExec = 0x20000000;
  static constexpr uint64_t kProcessSignal = 0x08000000;
  // Memory-pressure flags. Normal (the end of pressure) is never reported here.
  static constexpr uint64_t kMemoryPressureNormal = 0x1;
  static constexpr uint64_t kMemoryPressureWarn = 0x2;
  static constexpr uint64_t kMemoryPressureCritical = 0x4;

  // Any kind by type: handle is the descriptor, process identifier or signal number (0 for
  // timers and memory pressure). Nil where the create function below gives nil.
  static SourceRef create(Type type, uint64_t handle, uint64_t mask, QueueRef queue);

  static SourceRef createTimer(QueueRef queue);
  // Nil for a descriptor that is not open. The source works on a duplicate of fd, which it
  // closes when cancelled: the owner's descriptor is never closed by the source, and closing
  // it early neither stops the source nor lets a reused descriptor number be watched.
  static SourceRef createRead(int fd, QueueRef queue);
  static SourceRef createWrite(int fd, QueueRef queue);
  // Nil for a descriptor that is not open or whose file cannot be watched.
  static SourceRef createVnode(int fd, uint64_t mask, QueueRef queue);
  // Nil when no such process exists (a finished child not yet reaped still exists).
  static SourceRef createProcess(int pid, uint64_t mask, QueueRef queue);
  // Nil for SIGKILL, SIGSTOP and numbers that are no signal. The disposition of the signal is
  // kept: a handler is installed that counts deliveries and then does what the disposition
  // it replaced did (calls the old handler; nothing for SIG_IGN; the default action, which for
  // most signals ends the process). So, as on the platform, a program that wants only the
  // source's notice sets the signal to SIG_IGN before creating the source. A disposition set
  // after a source was made replaces the counting handler until the next source is made.
  static SourceRef createSignal(int signal, QueueRef queue);
  static SourceRef createMemoryPressure(uint64_t mask, QueueRef queue);

  Type type() const { return type_; }
  uint64_t handle() const { return handle_; }
  uint64_t mask() const { return mask_; }

  // First firing at start, then every interval (kOneShot: once), each up to leeway late so the
  // timer thread can fire several at one wake-up. Replaces an earlier setting. Timers only.
  void setTimer(Time start, int64_t intervalNanoseconds, int64_t leewayNanoseconds);

  void setEventHandler(std::function<void()> handler);
  void setCancelHandler(Block handler);

  void cancel();
  bool isCancelled() const;

  // In the event handler: what the events since the handler's previous run add up to.
  uint64_t data() const { return data_.load(std::memory_order_acquire); }
  // Process sources: the wait status (as from waitpid) of the process once it ended, when it
  // was a child of ours; -1 before or otherwise.
  int exitStatus() const { return exitStatus_.load(std::memory_order_acquire); }

  // Internal: the reactor reports an event (Reactor.h): epoll events for descriptor watches,
  // else the inotify mask or the signal count as value.
  void reactorEvent(uint32_t events, uint64_t value);

protected:
  void resumed() override;

private:
  Source(Type type, uint64_t handle, uint64_t mask, QueueRef queue);
  ~Source() override;

  void armLocked();
  void fire(uint64_t generation);
  void mergeEventLocked(uint64_t value);
  void deliverLocked();
  void runEventHandler();
  std::function<void()> finishCancelLocked();  // returns the event handler to destroy

  // Reactor-backed kinds.
  bool prepare();  // opens what the kind needs (process and pressure descriptors); false: none
  void watchLocked();
  void unwatchLocked();
  void rearmLocked();
  uint64_t readinessData() const;
  uint64_t vnodeFlags(uint32_t inotifyMask);
  void closeOwnedDescriptors();

  const Type type_;
  const uint64_t handle_;
  const uint64_t mask_;

  mutable std::mutex mutex_;
  bool isActive_ = false;  // everything below guarded by mutex_
  bool isCancelled_ = false;
  bool isHandlerBusy_ = false;     // a handler run is submitted or running
  bool isCancelSubmitted_ = false;
  bool hasPending_ = false;        // an event not yet handed to the handler
  std::function<void()> handler_;
  Block cancelHandler_;
  Time deadline_ = Time::distantFuture();  // timers: next firing
  int64_t interval_ = kOneShot;
  int64_t leeway_ = 0;
  uint64_t armGeneration_ = 0;  // ignores a firing already under way when re-armed
  uint64_t timer_ = 0;          // TimerThread id; 0 when not armed
  uint64_t pending_ = 0;        // merged data of the pending events
  std::atomic<uint64_t> data_{0};
  std::atomic<int> exitStatus_{-1};

  // Reactor watches, guarded by mutex_.
  // Read, write, vnode: our duplicate of the handle; process: the pidfd; pressure: the warn
  // and critical triggers. Closed on cancel (or when a never-activated source goes).
  int ownedDescriptors_[2] = {-1, -1};
  uint64_t watches_[2] = {0, 0};        // reactor tokens
  bool isWatchQuiet_ = false;           // one-shot watches that reported and wait for a re-arm
  bool isAlwaysReady_ = false;          // a regular file: epoll refuses, readiness is constant
  uint64_t lastLinkCount_ = 0;          // vnode: to tell link changes and deletion
  int64_t lastSize_ = 0;                // vnode: to tell extension from other writes
};

}  // namespace dispatch
