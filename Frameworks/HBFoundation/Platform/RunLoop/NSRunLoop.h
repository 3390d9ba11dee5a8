// NSRunLoop: a thread's run loop over Qt's event loop: a stack of modes, the end-of-turn
// phase with ordered performers and turn observers, activity observers, performs handed over
// from other threads, and timers and delayed performers timed by the dispatch timer thread.
#pragma once

#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class NSDate;
class NSTimer;

HB_STRING_CONSTANT(NSDefaultRunLoopMode, "kCFRunLoopDefaultMode");
HB_STRING_CONSTANT(NSRunLoopCommonModes, "kCFRunLoopCommonModes");
HB_STRING_CONSTANT(NSEventTrackingRunLoopMode, "NSEventTrackingRunLoopMode");
HB_STRING_CONSTANT(NSModalPanelRunLoopMode, "NSModalPanelRunLoopMode");

enum NSRunLoopActivity : uint32_t {
  NSRunLoopEntry = 1u << 0,
  NSRunLoopBeforeTimers = 1u << 1,
  NSRunLoopBeforeSources = 1u << 2,
  NSRunLoopBeforeWaiting = 1u << 5,
  NSRunLoopAfterWaiting = 1u << 6,
  NSRunLoopExit = 1u << 7,
  NSRunLoopAllActivities = 0x0FFFFFFFu,
};
HB_OPTIONS_OPERATORS(NSRunLoopActivity)

namespace HB::detail {
struct RunLoopState;
}

// One per thread, made on first request and kept for the thread's life. Everything but the
// hand-over entry points (performOnThread, timers firing, requestTurnEnd) is used on the
// loop's own thread.
//
// A turn: input and normal-priority posted events (the main queue's doorbell and performs
// from other threads among them) in arrival order; then the end-of-turn phase, one
// low-priority event that runs the ordered performers and turn observers allowed in the
// current mode, lowest order first, FIFO within an order (items queued during the phase wait
// for the next one); then the before-waiting observers. Timers and delayed performers fall
// due on the dispatch timer thread (so a manual clock drives them) and post a low-priority
// event, so they run after an end-of-turn phase already posted.
//
// Modes are a stack of scopes pushed with or without a nested run; the current mode is the
// top (the default mode when empty). A request that falls due outside its modes is held,
// never dropped (a repeating timer holds one firing); each push, pop and run end rechecks
// held requests. Qt's own nested loops (menus, dialogs) do not switch the mode: the toolkit
// pushes a scope around them.
class NSRunLoop : public NSObject {
  HB_OBJECT(NSRunLoop, NSObject)
public:
  static Ref<NSRunLoop> currentRunLoop();
  static Ref<NSRunLoop> mainRunLoop();

  // MARK: Modes

  // Removes its entry wherever it stands when destroyed; scopes may end out of order.
  class ModeScope {
  public:
    ModeScope() = default;
    ModeScope(ModeScope&& other) noexcept;
    ModeScope& operator=(ModeScope&& other) noexcept;
    ModeScope(const ModeScope&) = delete;
    ModeScope& operator=(const ModeScope&) = delete;
    ~ModeScope();
    void end();

  private:
    friend class NSRunLoop;
    ModeScope(Ref<NSRunLoop> loop, uint64_t entry) : loop_(std::move(loop)), entry_(entry) {}
    Ref<NSRunLoop> loop_;
    uint64_t entry_ = 0;
  };

  [[nodiscard]] ModeScope pushMode(const QString& mode);
  QString currentMode() const;
  void addCommonMode(const QString& mode);
  bool isCommonMode(const QString& mode) const;
  // Whether a request for these modes may run now (NSRunLoopCommonModes counts for every
  // common mode).
  bool allowsModes(const QStringList& modes) const;

  // MARK: Running

  // Pushes the mode and runs the event loop until the date passes (nil: one pass without
  // waiting) or stop() ends this (innermost) run. False when the mode is empty.
  bool runModeBeforeDate(const QString& mode, const Ref<NSDate>& limitDate);
  void runUntilDate(const Ref<NSDate>& limitDate);
  void run();  // until stop()
  void stop();  // ends the innermost run… call

  // MARK: End of turn

  // Runs at the end of the turn in an allowed mode; the target and argument are retained
  // until it ran or was cancelled.
  void performSelectorTargetArgumentOrderModes(SEL selector, const Id& target, const Id& argument, int64_t order,
                                               const QStringList& modes);
  void performBlockOrderModes(std::function<void()> block, int64_t order, const QStringList& modes);
  void cancelPerformSelectorTargetArgument(SEL selector, const Id& target, const Id& argument);
  void cancelPerformSelectorsWithTarget(const Id& target);

  // Called in every end-of-turn phase whose mode the modes allow, at its order.
  uint64_t addTurnObserver(int64_t order, const QStringList& modes, std::function<void()> observer);
  void removeTurnObserver(uint64_t token);
  // Asks for an end-of-turn phase (any thread).
  void requestTurnEnd();
  // Runs the due items up to this order now, one at a time; a nested call never repeats an
  // item of the same phase.
  void runTurnEndUpTo(int64_t order);

  // MARK: Activity observers

  uint64_t addActivityObserver(NSRunLoopActivity activities, const QStringList& modes,
                               std::function<void(NSRunLoopActivity)> observer);
  void removeActivityObserver(uint64_t token);

  // MARK: Hand-over from other threads

  // Runs the block on this loop's thread in an allowed mode, in the order of calls; with
  // wait, the caller blocks until it ran (on the loop's own thread it runs at once).
  // Exceptions do not cross threads: one escaping a block run this way ends the process.
  void performOnThread(std::function<void()> block, const QStringList& modes, bool wait);

  // MARK: Timers and delayed performers

  void addTimerForMode(const Ref<NSTimer>& timer, const QString& mode);
  // After the delay (seconds) in an allowed mode; cancelled by target, selector, argument.
  void performSelectorTargetArgumentAfterDelayModes(SEL selector, const Id& target, const Id& argument,
                                                    double delay, const QStringList& modes);
  void performBlockAfterDelayModes(std::function<void()> block, double delay, const QStringList& modes);
  // Cancels this loop's delayed performers of the target: all of them, or those matching
  // selector and argument (isEqual).
  void cancelDelayedPerformsWithTarget(const Id& target, SEL selector, const Id& argument, bool matchAll);

  // The loop of the main thread drains the main queue in common modes.
  void bindMainQueue();

  QString description() const override;

  // Internal: used by NSTimer and the event agent.
  HB::detail::RunLoopState& state() const { return *state_; }

protected:
  NSRunLoop() = default;
  void dealloc() override;

private:
  void initForCurrentThread();
  std::shared_ptr<HB::detail::RunLoopState> state_;
};

namespace HB {
// The thread's run loop in its current mode allows these modes (a shortcut for performers).
bool currentRunLoopAllows(const QStringList& modes);
}  // namespace HB
