// HBFoundationInitialize: the main run loop and the main queue's binding to it.
#include "HBFoundation/Platform/RunLoop/HBFoundationInitialize.h"

#include "HBFoundation/Platform/Dispatch/MainQueue.h"
#include "HBFoundation/Platform/Foundation/HBEndOfTurn.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSLog.h"
#include "HBFoundation/Platform/Foundation/NSThread.h"
#include "HBFoundation/Platform/RunLoop/NSRunLoop.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <memory>

namespace {

// Work asked for "at the end of the turn" (undo groups made by event) runs when the thread's
// run loop is about to wait, in its common modes, as on the platform.
bool scheduleBeforeWaiting(std::function<void()> work) {
  if (!QAbstractEventDispatcher::instance()) return false;  // no event loop: no turns to end
  Ref<NSRunLoop> loop = NSRunLoop::currentRunLoop();
  auto token = std::make_shared<uint64_t>(0);
  auto pending = std::make_shared<std::function<void()>>(std::move(work));
  *token = loop->addActivityObserver(
      NSRunLoopBeforeWaiting, {NSRunLoopCommonModes.string()},
      [weakLoop = WeakRef<NSRunLoop>(loop), token, pending](NSRunLoopActivity) {
        if (Ref<NSRunLoop> l = weakLoop.lock()) l->removeActivityObserver(*token);
        if (!*pending) return;  // already ran: a second wake-up raced the removal
        std::function<void()> run = std::move(*pending);
        *pending = nullptr;
        run();
      });
  return true;
}

}  // namespace

void HBFoundationInitialize() {
  HBAssert(QCoreApplication::instance(), "HBFoundationInitialize needs the QCoreApplication first");
  HBAssert(dispatch::isMainThread(), "HBFoundationInitialize runs on the main thread");
  NSThread::markMainThread();
  NSRunLoop::mainRunLoop()->bindMainQueue();
  HB::setEndOfTurnScheduler(scheduleBeforeWaiting);
  NSLogHandleQtMessages();
}
