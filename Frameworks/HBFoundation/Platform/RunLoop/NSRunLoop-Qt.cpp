// NSRunLoop-Qt: the run loop's agent on Qt's event loop: posted events for the end-of-turn
// phase, hand-overs and due timers, and the dispatcher's block and wake signals for the
// before- and after-waiting observers.
#include "HBFoundation/Platform/RunLoop/NSRunLoop-Internal.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QThread>

namespace HB::detail {

namespace {

const QEvent::Type kTurnEndEvent = QEvent::Type(QEvent::registerEventType());
const QEvent::Type kWakeEvent = QEvent::Type(QEvent::registerEventType());
const QEvent::Type kServiceEvent = QEvent::Type(QEvent::registerEventType());
const QEvent::Type kNudgeEvent = QEvent::Type(QEvent::registerEventType());

// Lives on the loop's thread. Holds the state weakly: the run loop owns it.
class RunLoopAgent final : public QObject {
public:
  explicit RunLoopAgent(std::weak_ptr<RunLoopState> state) : state_(std::move(state)) {}

  bool event(QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != kTurnEndEvent && type != kWakeEvent && type != kServiceEvent && type != kNudgeEvent) {
      return QObject::event(event);
    }
    std::shared_ptr<RunLoopState> state = state_.lock();
    if (!state) return true;
    if (type == kTurnEndEvent) state->handleTurnEnd();
    if (type == kWakeEvent) state->handleWake();
    if (type == kServiceEvent) state->handleService();
    return true;  // a nudge only makes a waiting processEvents return
  }

private:
  std::weak_ptr<RunLoopState> state_;
};

}  // namespace

QObject* makeRunLoopAgent(const std::shared_ptr<RunLoopState>& state) {
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
  if (!dispatcher) {
    QEventLoop ensureDispatcher;  // a thread gets its event dispatcher with its first event loop
    dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
  }
  auto* agent = new RunLoopAgent(state);
  if (dispatcher) {
    std::weak_ptr<RunLoopState> weak = state;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, agent, [weak] {
      if (auto s = weak.lock()) s->notifyActivity(NSRunLoopBeforeWaiting);
    });
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, agent, [weak] {
      if (auto s = weak.lock()) s->notifyActivity(NSRunLoopAfterWaiting);
    });
  }
  return agent;
}

void postRunLoopEvent(QObject* agent, int kind) {
  // The end-of-turn phase and due timers are low priority: they run after the posted
  // normal-priority events of the turn, and timers after a phase already posted.
  switch (kind) {
    case 0: QCoreApplication::postEvent(agent, new QEvent(kTurnEndEvent), Qt::LowEventPriority); break;
    case 1: QCoreApplication::postEvent(agent, new QEvent(kWakeEvent), Qt::NormalEventPriority); break;
    case 2: QCoreApplication::postEvent(agent, new QEvent(kServiceEvent), Qt::LowEventPriority - 1); break;
  }
}

void wakeRunLoopThread(QObject* agent) {
  QCoreApplication::postEvent(agent, new QEvent(kNudgeEvent), Qt::NormalEventPriority);
}

void processRunLoopEvents(bool mayWait) {
  QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents;
  if (mayWait) flags |= QEventLoop::WaitForMoreEvents;
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread())) {
    dispatcher->processEvents(flags);
  } else {
    QEventLoop loop;
    loop.processEvents(flags);
  }
}

void destroyRunLoopAgent(QObject* agent) {
  if (!agent) return;
  if (agent->thread() == QThread::currentThread()) {
    delete agent;
  } else {
    agent->deleteLater();
  }
}

}  // namespace HB::detail
