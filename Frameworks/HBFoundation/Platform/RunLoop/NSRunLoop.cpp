// NSRunLoop: modes, the end-of-turn phase, hand-over, timers and delayed performers.
#include "HBFoundation/Platform/RunLoop/NSRunLoop.h"

#include "HBFoundation/Platform/Dispatch/MainQueue.h"
#include "HBFoundation/Platform/Dispatch/Pool.h"
#include "HBFoundation/Platform/Dispatch/Time.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/RunLoop/NSRunLoop-Internal.h"
#include "HBFoundation/Platform/RunLoop/NSTimer.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

HB_IMPLEMENT_CLASS(NSRunLoop, NSObject) {}

namespace HB::detail {

// Defined in NSRunLoop-Qt.cpp: the agent object, the event loop and its wake-ups.
QObject* makeRunLoopAgent(const std::shared_ptr<RunLoopState>& state);
void postRunLoopEvent(QObject* agent, int kind);  // 0 turn end, 1 wake, 2 service
void processRunLoopEvents(bool mayWait);
void wakeRunLoopThread(QObject* agent);
void destroyRunLoopAgent(QObject* agent);

void runFromEventLoop(const std::function<void()>& block) {
  try {
    block();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Uncaught exception in a run-loop callback: %s\n", e.what());
    std::terminate();
  } catch (...) {
    std::fprintf(stderr, "Uncaught exception in a run-loop callback\n");
    std::terminate();
  }
}

int64_t wallNanosecondsForDeadline(double secondsSinceReferenceDate) {
  const double ns = (secondsSinceReferenceDate + 978307200.0) * 1e9 - 1000.0;
  if (ns >= 9.2e18) return INT64_MAX - 1;  // the far future; INT64_MAX itself means never
  return ns <= 0 ? 0 : int64_t(ns);
}

bool hasReached(double now, double date) { return now >= date - 1e-6; }

QString RunLoopState::currentMode() const {
  return modeStack.empty() ? NSDefaultRunLoopMode.string() : modeStack.back().second;
}

bool RunLoopState::allows(const QStringList& modes) const {
  const QString mode = currentMode();
  for (const QString& m : modes) {
    if (m == mode) return true;
    if (m == NSRunLoopCommonModes && commonModes.contains(mode)) return true;
  }
  return false;
}

void RunLoopState::postTurnEndLocked() {
  if (isTurnEndPosted || !agent) return;
  isTurnEndPosted = true;
  postRunLoopEvent(agent, 0);
}
void RunLoopState::postWakeLocked() {
  if (isWakePosted || !agent) return;
  isWakePosted = true;
  postRunLoopEvent(agent, 1);
}
void RunLoopState::postServiceLocked() {
  if (isServicePosted || !agent) return;
  isServicePosted = true;
  postRunLoopEvent(agent, 2);
}
void RunLoopState::postTurnEnd() {
  std::lock_guard lock(mutex);
  postTurnEndLocked();
}
void RunLoopState::postWake() {
  std::lock_guard lock(mutex);
  postWakeLocked();
}
void RunLoopState::postService() {
  std::lock_guard lock(mutex);
  postServiceLocked();
}

// After a mode change: held requests may run now. One wake-up of each kind suffices.
void RunLoopState::recheckHeld() {
  std::lock_guard lock(mutex);
  if (!handOvers.empty() || isMainDrainPending) postWakeLocked();
  const bool hasDue = std::any_of(delayed.begin(), delayed.end(), [](const Delayed& d) { return d.isDue; }) ||
                      std::any_of(timers.begin(), timers.end(), [](const TimerEntry& t) { return t.isDue; });
  if (hasDue) postServiceLocked();
  if (!performers.empty()) postTurnEndLocked();
}

void RunLoopState::notifyActivity(NSRunLoopActivity activity) {
  std::vector<std::shared_ptr<std::function<void(NSRunLoopActivity)>>> due;
  {
    std::lock_guard lock(mutex);
    for (const ActivityObserver& o : activityObservers) {
      if ((o.activities & activity) && allows(o.modes)) due.push_back(o.block);
    }
  }
  for (auto& block : due) runFromEventLoop([&] { (*block)(activity); });
}

void RunLoopState::runTurnEnd(int64_t maxOrder) {
  struct Candidate {
    int64_t order;
    uint64_t seq;
    bool isObserver;
  };
  std::vector<Candidate> candidates;
  const uint64_t currentPhase = phase;
  {
    std::lock_guard lock(mutex);
    const uint64_t watermark = nextSeq;  // items queued from here on wait a turn
    for (const Performer& p : performers) {
      if (p.order <= maxOrder && p.seq < watermark && allows(p.modes)) candidates.push_back({p.order, p.seq, false});
    }
    for (const TurnObserver& o : turnObservers) {
      if (o.order <= maxOrder && o.seq < watermark && o.lastPhase != currentPhase && allows(o.modes)) {
        candidates.push_back({o.order, o.seq, true});
      }
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.order != b.order ? a.order < b.order : a.seq < b.seq;
  });
  for (const Candidate& c : candidates) {
    std::function<void()> block;
    Id target, argument;
    SEL selector = nullptr;
    std::shared_ptr<std::function<void()>> observer;
    {
      std::lock_guard lock(mutex);
      if (c.isObserver) {
        auto it = std::find_if(turnObservers.begin(), turnObservers.end(), [&](const TurnObserver& o) { return o.seq == c.seq; });
        // Removed, already run by a nested call, or no longer allowed: skip.
        if (it == turnObservers.end() || it->lastPhase == currentPhase || !allows(it->modes)) continue;
        it->lastPhase = currentPhase;
        observer = it->block;
      } else {
        auto it = std::find_if(performers.begin(), performers.end(), [&](const Performer& p) { return p.seq == c.seq; });
        if (it == performers.end() || !allows(it->modes)) continue;
        block = std::move(it->block);
        target = std::move(it->target);
        argument = std::move(it->argument);
        selector = it->selector;
        performers.erase(it);
      }
    }
    runFromEventLoop([&] {
      if (observer) {
        (*observer)();
      } else if (block) {
        block();
      } else if (target) {
        target->perform(selector, argument);
      }
    });
  }
}

void RunLoopState::handleTurnEnd() {
  {
    std::lock_guard lock(mutex);
    isTurnEndPosted = false;
  }
  isInTurnEndEvent = true;
  runTurnEnd(INT64_MAX);
  isInTurnEndEvent = false;
  ++phase;
  // Performers held by their modes stay queued; a mode change reposts.
}

void RunLoopState::handleWake() {
  bool drainMain = false;
  std::deque<HandOver> runnable;
  {
    std::lock_guard lock(mutex);
    isWakePosted = false;
    for (auto it = handOvers.begin(); it != handOvers.end();) {
      if (allows(it->modes)) {
        runnable.push_back(std::move(*it));
        it = handOvers.erase(it);
      } else {
        ++it;
      }
    }
    if (isMainDrainPending && commonModes.contains(currentMode())) {
      isMainDrainPending = false;
      drainMain = true;
    }
  }
  for (HandOver& h : runnable) {
    runFromEventLoop(h.block);
    if (h.gate) {
      std::lock_guard lock(h.gate->mutex);
      h.gate->isDone = true;
      h.gate->done.notify_all();
    }
  }
  if (drainMain) dispatch::drainMainQueue();
}

void RunLoopState::handleService() {
  const double now = NSDate::date()->timeIntervalSinceReferenceDate();
  std::vector<Delayed> dueDelayed;
  std::vector<Ref<NSTimer>> dueTimers;
  {
    std::lock_guard lock(mutex);
    isServicePosted = false;
    for (auto it = delayed.begin(); it != delayed.end();) {
      if (it->isDue && allows(it->modes)) {
        dueDelayed.push_back(std::move(*it));
        it = delayed.erase(it);
      } else {
        ++it;
      }
    }
    for (TimerEntry& t : timers) {
      if (t.isDue && allows(t.modes)) {
        t.isDue = false;
        dueTimers.push_back(t.timer);
      }
    }
  }
  for (Delayed& d : dueDelayed) {
    runFromEventLoop([&] {
      if (d.block) {
        d.block();
      } else if (d.target) {
        d.target->perform(d.selector, d.argument);
      }
    });
  }
  for (const Ref<NSTimer>& t : dueTimers) {
    if (t->isValid()) runFromEventLoop([&] { t->fireFromRunLoop(now); });
  }
}

void RunLoopState::armTimerLocked(TimerEntry& entry) {
  if (entry.armed) dispatch::TimerThread::shared().cancel(entry.armed);
  entry.armed = 0;
  entry.isDue = false;
  const int64_t wallNs = wallNanosecondsForDeadline(entry.timer->fireTime());
  std::weak_ptr<RunLoopState> weak = weak_from_this();
  NSTimer* key = entry.timer.get();
  entry.armed = dispatch::TimerThread::shared().schedule(
      dispatch::Time::wall(wallNs), int64_t(entry.timer->tolerance() * 1e9), [weak, key] {
        auto self = weak.lock();
        if (!self) return;
        std::lock_guard lock(self->mutex);
        for (TimerEntry& t : self->timers) {
          if (t.timer.get() == key) {
            t.armed = 0;
            t.isDue = true;
            self->postServiceLocked();
          }
        }
      });
}

}  // namespace HB::detail

using HB::detail::RunLoopState;

namespace {

Ref<NSRunLoop>& threadRunLoop() {
  thread_local Ref<NSRunLoop> loop;
  return loop;
}

NSRunLoop* gMainRunLoop = nullptr;  // immortal once made

}  // namespace

Ref<NSRunLoop> NSRunLoop::currentRunLoop() {
  Ref<NSRunLoop>& loop = threadRunLoop();
  if (!loop) {
    loop = alloc();
    loop->initForCurrentThread();
    if (dispatch::isMainThread()) {
      loop->retain();  // the main loop lives for the process
      gMainRunLoop = loop.get();
    }
  }
  return loop;
}

Ref<NSRunLoop> NSRunLoop::mainRunLoop() {
  if (!gMainRunLoop) {
    HBAssert(dispatch::isMainThread(), "the main run loop is made on the main thread first (HBFoundationInitialize)");
    return currentRunLoop();
  }
  return gMainRunLoop;
}

void NSRunLoop::initForCurrentThread() {
  state_ = std::make_shared<RunLoopState>();
  state_->thread = QThread::currentThread();
  state_->commonModes = {NSDefaultRunLoopMode.string(), NSEventTrackingRunLoopMode.string(),
                         NSModalPanelRunLoopMode.string()};
  state_->agent = HB::detail::makeRunLoopAgent(state_);
}

void NSRunLoop::dealloc() {
  if (state_) {
    QObject* agent = nullptr;
    std::vector<dispatch::TimerThread::TimerId> armed;
    {
      std::lock_guard lock(state_->mutex);
      agent = std::exchange(state_->agent, nullptr);
      for (auto& d : state_->delayed) armed.push_back(d.timer);
      for (auto& t : state_->timers) armed.push_back(t.armed);
    }
    for (auto id : armed) {
      if (id) dispatch::TimerThread::shared().cancel(id);
    }
    HB::detail::destroyRunLoopAgent(agent);
  }
  super::dealloc();
}

QString NSRunLoop::description() const {
  return QStringLiteral("<NSRunLoop: 0x%1> mode %2").arg(quintptr(this), 0, 16).arg(state_->currentMode());
}

// MARK: Modes

NSRunLoop::ModeScope::ModeScope(ModeScope&& other) noexcept
    : loop_(std::move(other.loop_)), entry_(std::exchange(other.entry_, 0)) {}

NSRunLoop::ModeScope& NSRunLoop::ModeScope::operator=(ModeScope&& other) noexcept {
  if (this != &other) {
    end();
    loop_ = std::move(other.loop_);
    entry_ = std::exchange(other.entry_, 0);
  }
  return *this;
}

NSRunLoop::ModeScope::~ModeScope() { end(); }

void NSRunLoop::ModeScope::end() {
  if (!loop_ || !entry_) return;
  RunLoopState& s = loop_->state();
  auto it = std::find_if(s.modeStack.begin(), s.modeStack.end(), [&](const auto& e) { return e.first == entry_; });
  entry_ = 0;
  if (it == s.modeStack.end()) return;
  const QString ended = it->second;
  const QString before = s.currentMode();
  s.modeStack.erase(it);
  HB::detail::runFromEventLoop([&] {
    // Exit is told in the ending mode's terms: observers of that mode hear it.
    s.modeStack.emplace_back(0, ended);
    s.notifyActivity(NSRunLoopExit);
    s.modeStack.pop_back();
  });
  if (s.currentMode() != before) s.recheckHeld();
  loop_ = nullptr;
}

NSRunLoop::ModeScope NSRunLoop::pushMode(const QString& mode) {
  HBAssert(!mode.isEmpty(), "pushMode needs a mode");
  const uint64_t entry = state_->nextModeEntry++;
  state_->modeStack.emplace_back(entry, mode);
  state_->notifyActivity(NSRunLoopEntry);
  state_->recheckHeld();
  return ModeScope(Ref<NSRunLoop>(this), entry);
}

QString NSRunLoop::currentMode() const { return state_->currentMode(); }

void NSRunLoop::addCommonMode(const QString& mode) {
  state_->commonModes.insert(mode);
  state_->recheckHeld();
}

bool NSRunLoop::isCommonMode(const QString& mode) const { return state_->commonModes.contains(mode); }

bool NSRunLoop::allowsModes(const QStringList& modes) const { return state_->allows(modes); }

// MARK: Running

bool NSRunLoop::runModeBeforeDate(const QString& mode, const Ref<NSDate>& limitDate) {
  if (mode.isEmpty()) return false;
  Ref<NSRunLoop> keep(this);
  ModeScope scope = pushMode(mode);
  RunLoopState::RunFrame frame;
  state_->runs.push_back(&frame);
  HB::ScopeExit popFrame([&] { state_->runs.erase(std::find(state_->runs.begin(), state_->runs.end(), &frame)); });
  if (!limitDate) {
    HB::detail::processRunLoopEvents(false);
    return true;
  }
  // A wake-up at the limit, timed like every other deadline (the manual clock moves it).
  const double limit = limitDate->timeIntervalSinceReferenceDate();
  std::weak_ptr<RunLoopState> weak = state_;
  const auto wake = dispatch::TimerThread::shared().schedule(dispatch::Time::wall(HB::detail::wallNanosecondsForDeadline(limit)), 0, [weak] {
    if (auto s = weak.lock()) {
      std::lock_guard lock(s->mutex);
      if (s->agent) HB::detail::wakeRunLoopThread(s->agent);
    }
  });
  HB::ScopeExit cancelWake([&] { dispatch::TimerThread::shared().cancel(wake); });
  while (!frame.isStopped && !HB::detail::hasReached(NSDate::date()->timeIntervalSinceReferenceDate(), limit)) {
    HB::detail::processRunLoopEvents(true);
  }
  return true;
}

void NSRunLoop::runUntilDate(const Ref<NSDate>& limitDate) { runModeBeforeDate(NSDefaultRunLoopMode, limitDate); }

void NSRunLoop::run() { runModeBeforeDate(NSDefaultRunLoopMode, NSDate::distantFuture()); }

void NSRunLoop::stop() {
  if (!state_->runs.empty()) {
    state_->runs.back()->isStopped = true;
    std::lock_guard lock(state_->mutex);
    if (state_->agent) HB::detail::wakeRunLoopThread(state_->agent);
  }
}

// MARK: End of turn

void NSRunLoop::performSelectorTargetArgumentOrderModes(SEL selector, const Id& target, const Id& argument,
                                                        int64_t order, const QStringList& modes) {
  std::lock_guard lock(state_->mutex);
  state_->performers.push_back({state_->nextSeq++, order, modes, nullptr, target, argument, selector});
  state_->postTurnEndLocked();
}

void NSRunLoop::performBlockOrderModes(std::function<void()> block, int64_t order, const QStringList& modes) {
  std::lock_guard lock(state_->mutex);
  state_->performers.push_back({state_->nextSeq++, order, modes, std::move(block), nullptr, nullptr, nullptr});
  state_->postTurnEndLocked();
}

void NSRunLoop::cancelPerformSelectorTargetArgument(SEL selector, const Id& target, const Id& argument) {
  std::vector<RunLoopState::Performer> removed;  // released outside the lock
  std::lock_guard lock(state_->mutex);
  auto& p = state_->performers;
  auto keep = std::stable_partition(p.begin(), p.end(), [&](const RunLoopState::Performer& e) {
    return !(e.target == target && e.selector == selector && NS::isEqual(e.argument, argument));
  });
  std::move(keep, p.end(), std::back_inserter(removed));
  p.erase(keep, p.end());
}

void NSRunLoop::cancelPerformSelectorsWithTarget(const Id& target) {
  std::vector<RunLoopState::Performer> removed;
  std::lock_guard lock(state_->mutex);
  auto& p = state_->performers;
  auto keep = std::stable_partition(p.begin(), p.end(), [&](const RunLoopState::Performer& e) { return e.target != target; });
  std::move(keep, p.end(), std::back_inserter(removed));
  p.erase(keep, p.end());
}

uint64_t NSRunLoop::addTurnObserver(int64_t order, const QStringList& modes, std::function<void()> observer) {
  std::lock_guard lock(state_->mutex);
  const uint64_t token = state_->nextToken++;
  state_->turnObservers.push_back(
      {token, state_->nextSeq++, order, modes, std::make_shared<std::function<void()>>(std::move(observer))});
  return token;
}

void NSRunLoop::removeTurnObserver(uint64_t token) {
  std::lock_guard lock(state_->mutex);
  auto& o = state_->turnObservers;
  o.erase(std::remove_if(o.begin(), o.end(), [&](const auto& e) { return e.token == token; }), o.end());
}

void NSRunLoop::requestTurnEnd() { state_->postTurnEnd(); }

void NSRunLoop::runTurnEndUpTo(int64_t order) {
  Ref<NSRunLoop> keep(this);
  bool isPhaseOpen;
  {
    std::lock_guard lock(state_->mutex);
    isPhaseOpen = state_->isTurnEndPosted || state_->isInTurnEndEvent;
  }
  state_->runTurnEnd(order);
  // Outside a requested phase this call was a phase of its own: the next one runs every
  // observer again.
  if (!isPhaseOpen) ++state_->phase;
}

// MARK: Activity observers

uint64_t NSRunLoop::addActivityObserver(NSRunLoopActivity activities, const QStringList& modes,
                                        std::function<void(NSRunLoopActivity)> observer) {
  std::lock_guard lock(state_->mutex);
  const uint64_t token = state_->nextToken++;
  state_->activityObservers.push_back(
      {token, activities, modes, std::make_shared<std::function<void(NSRunLoopActivity)>>(std::move(observer))});
  return token;
}

void NSRunLoop::removeActivityObserver(uint64_t token) {
  std::lock_guard lock(state_->mutex);
  auto& o = state_->activityObservers;
  o.erase(std::remove_if(o.begin(), o.end(), [&](const auto& e) { return e.token == token; }), o.end());
}

// MARK: Hand-over

void NSRunLoop::performOnThread(std::function<void()> block, const QStringList& modes, bool wait) {
  if (QThread::currentThread() == state_->thread) {
    if (wait) {
      block();  // the platform runs it at once, whatever the mode
      return;
    }
    std::lock_guard lock(state_->mutex);
    state_->handOvers.push_back({modes, std::move(block), nullptr});
    state_->postWakeLocked();
    return;
  }
  std::shared_ptr<HB::detail::HandOverGate> gate;
  if (wait) gate = std::make_shared<HB::detail::HandOverGate>();
  {
    std::lock_guard lock(state_->mutex);
    state_->handOvers.push_back({modes, std::move(block), gate});
    state_->postWakeLocked();
  }
  if (!gate) return;
  dispatch::Pool::BlockingScope blocking;
  std::unique_lock lock(gate->mutex);
  gate->done.wait(lock, [&] { return gate->isDone; });
}

// MARK: Timers and delayed performers

void NSRunLoop::addTimerForMode(const Ref<NSTimer>& timer, const QString& mode) {
  if (!timer || !timer->isValid()) return;
  std::lock_guard lock(state_->mutex);
  for (auto& t : state_->timers) {
    if (t.timer == timer) {
      if (!t.modes.contains(mode)) t.modes << mode;
      return;
    }
  }
  timer->attachToLoop(state_);
  state_->timers.push_back({timer, {mode}, 0, false});
  state_->armTimerLocked(state_->timers.back());
}

namespace {

void addDelayed(const std::shared_ptr<RunLoopState>& state, RunLoopState::Delayed entry, double delay) {
  std::lock_guard lock(state->mutex);
  const uint64_t token = entry.token = state->nextToken++;
  state->delayed.push_back(std::move(entry));
  std::weak_ptr<RunLoopState> weak = state;
  // A negative or zero delay still waits for the timer thread's next pass: the perform never
  // runs inside the call that asked for it.
  state->delayed.back().timer = dispatch::TimerThread::shared().schedule(
      dispatch::Time::afterHost(int64_t(std::max(delay, 0.0) * 1e9)), 0, [weak, token] {
        auto self = weak.lock();
        if (!self) return;
        std::lock_guard lock(self->mutex);
        for (auto& d : self->delayed) {
          if (d.token == token) {
            d.isDue = true;
            d.timer = 0;
            self->postServiceLocked();
          }
        }
      });
}

}  // namespace

void NSRunLoop::performSelectorTargetArgumentAfterDelayModes(SEL selector, const Id& target, const Id& argument,
                                                             double delay, const QStringList& modes) {
  addDelayed(state_, {0, modes, nullptr, target, argument, selector}, delay);
}

void NSRunLoop::performBlockAfterDelayModes(std::function<void()> block, double delay, const QStringList& modes) {
  addDelayed(state_, {0, modes, std::move(block), nullptr, nullptr, nullptr}, delay);
}

void NSRunLoop::cancelDelayedPerformsWithTarget(const Id& target, SEL selector, const Id& argument, bool matchAll) {
  std::vector<RunLoopState::Delayed> removed;  // released outside the lock
  {
    std::lock_guard lock(state_->mutex);
    auto& d = state_->delayed;
    auto keep = std::stable_partition(d.begin(), d.end(), [&](const RunLoopState::Delayed& e) {
      if (e.target != target) return true;
      return !matchAll && !(e.selector == selector && NS::isEqual(e.argument, argument));
    });
    std::move(keep, d.end(), std::back_inserter(removed));
    d.erase(keep, d.end());
  }
  for (auto& e : removed) {
    if (e.timer) dispatch::TimerThread::shared().cancel(e.timer);
  }
}

void NSRunLoop::bindMainQueue() {
  HBAssert(dispatch::isMainThread(), "only the main thread's run loop drains the main queue");
  std::weak_ptr<RunLoopState> weak = state_;
  dispatch::setMainQueueDoorbell([weak] {
    // Called with the main queue's lock held: only post.
    if (auto self = weak.lock()) {
      std::lock_guard lock(self->mutex);
      self->isMainDrainPending = true;
      self->postWakeLocked();
    }
  });
}

namespace HB {

bool currentRunLoopAllows(const QStringList& modes) { return NSRunLoop::currentRunLoop()->allowsModes(modes); }

}  // namespace HB
