// NSRunLoop-Internal: the state of one run loop, shared by the run loop, its timers and the
// Qt event agent. Guarded by its mutex; user code never runs with the mutex held.
#pragma once

#include "HBFoundation/Platform/Dispatch/TimerThread.h"
#include "HBFoundation/Platform/RunLoop/NSRunLoop.h"

#include <QSet>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QObject;
class QThread;

namespace HB::detail {

// A caller waiting for a hand-over to have run.
struct HandOverGate {
  std::mutex mutex;
  std::condition_variable done;
  bool isDone = false;
};

struct RunLoopState : std::enable_shared_from_this<RunLoopState> {
  struct Performer {
    uint64_t seq;
    int64_t order;
    QStringList modes;
    std::function<void()> block;
    Id target, argument;  // retained until run or cancelled
    SEL selector = nullptr;
  };
  struct TurnObserver {
    uint64_t token;
    uint64_t seq;
    int64_t order;
    QStringList modes;
    std::shared_ptr<std::function<void()>> block;
    uint64_t lastPhase = UINT64_MAX;
  };
  struct ActivityObserver {
    uint64_t token;
    NSRunLoopActivity activities;
    QStringList modes;
    std::shared_ptr<std::function<void(NSRunLoopActivity)>> block;
  };
  struct HandOver {
    QStringList modes;
    std::function<void()> block;
    std::shared_ptr<HandOverGate> gate;
  };
  struct Delayed {
    uint64_t token;
    QStringList modes;
    std::function<void()> block;
    Id target, argument;
    SEL selector = nullptr;
    dispatch::TimerThread::TimerId timer = 0;
    bool isDue = false;
  };
  struct TimerEntry {
    Ref<NSTimer> timer;
    QStringList modes;
    dispatch::TimerThread::TimerId armed = 0;
    bool isDue = false;
  };
  struct RunFrame {
    bool isStopped = false;
  };

  std::mutex mutex;
  QObject* agent = nullptr;  // lives on the loop's thread; nil once the loop is gone
  QThread* thread = nullptr;

  // Loop thread only.
  std::vector<std::pair<uint64_t, QString>> modeStack;
  uint64_t nextModeEntry = 1;
  QSet<QString> commonModes;
  std::vector<RunFrame*> runs;
  bool isInTurnEndEvent = false;
  uint64_t phase = 0;

  // Guarded by mutex.
  uint64_t nextSeq = 1;
  uint64_t nextToken = 1;
  std::vector<Performer> performers;
  std::vector<TurnObserver> turnObservers;
  std::vector<ActivityObserver> activityObservers;
  std::deque<HandOver> handOvers;
  std::vector<Delayed> delayed;
  std::vector<TimerEntry> timers;
  bool isTurnEndPosted = false;
  bool isWakePosted = false;
  bool isServicePosted = false;
  bool isMainDrainPending = false;

  QString currentMode() const;
  bool allows(const QStringList& modes) const;  // loop thread

  // Posting (any thread; takes the mutex).
  void postTurnEnd();
  void postWake();
  void postService();
  void postTurnEndLocked();
  void postWakeLocked();
  void postServiceLocked();

  // Handlers (loop thread).
  void handleTurnEnd();
  void handleWake();
  void handleService();
  void runTurnEnd(int64_t maxOrder);
  void notifyActivity(NSRunLoopActivity activity);
  void recheckHeld();

  void armTimerLocked(TimerEntry& entry);
};

// The dispatch wall time of a date in seconds since 2001. Dates are doubles, whose last bit
// near today is about 0.1 µs; the deadline is set 1 µs early so that a clock moved exactly to
// the date counts as having reached it.
int64_t wallNanosecondsForDeadline(double secondsSinceReferenceDate);
// Whether a date (seconds since 2001) has come, with the same tolerance.
bool hasReached(double now, double date);

// Runs a block from the event loop: exceptions never reach Qt; one escaping is a bug that
// is logged before the process ends.
void runFromEventLoop(const std::function<void()>& block);

}  // namespace HB::detail
