// HBEndOfTurn: the replaceable scheduler and its default over Qt's queued calls.
#include "HBFoundation/Platform/Foundation/HBEndOfTurn.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <memory>
#include <mutex>

namespace HB {

namespace {

std::mutex gSchedulerMutex;
EndOfTurnScheduler gScheduler;  // empty: the default

// A queued call needs a receiver living on the thread whose loop should run it: the
// application object on the main thread, a per-thread object elsewhere.
QObject* receiverForCurrentThread() {
  QCoreApplication* application = QCoreApplication::instance();
  if (application && application->thread() == QThread::currentThread()) return application;
  if (!QAbstractEventDispatcher::instance()) return nullptr;
  thread_local std::unique_ptr<QObject> receiver = std::make_unique<QObject>();
  return receiver.get();
}

bool scheduleOnQtEventLoop(std::function<void()> work) {
  QObject* receiver = receiverForCurrentThread();
  if (!receiver) return false;
  return QMetaObject::invokeMethod(receiver, std::move(work), Qt::QueuedConnection);
}

}  // namespace

bool scheduleAtEndOfTurn(std::function<void()> work) {
  EndOfTurnScheduler scheduler;
  {
    std::lock_guard lock(gSchedulerMutex);
    scheduler = gScheduler;
  }
  return scheduler ? scheduler(std::move(work)) : scheduleOnQtEventLoop(std::move(work));
}

void setEndOfTurnScheduler(EndOfTurnScheduler scheduler) {
  std::lock_guard lock(gSchedulerMutex);
  gScheduler = std::move(scheduler);
}

}  // namespace HB
