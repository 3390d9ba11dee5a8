// MainQueue-Qt: the main queue's doorbell as an event posted to a main-thread QObject.
#include "HBFoundation/Platform/Dispatch/MainQueue.h"

#include "HBFoundation/Platform/Dispatch/DispatchAssert.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

namespace dispatch {

namespace {

const QEvent::Type kDoorbellEvent = QEvent::Type(QEvent::registerEventType());

// Lives on the main thread, a child of the application; drains when its event arrives.
class MainQueueDoorbell final : public QObject {
public:
  using QObject::QObject;

  bool event(QEvent* event) override {
    if (event->type() != kDoorbellEvent) return QObject::event(event);
    drainMainQueue();  // blocks run asynchronously there: no exception can reach Qt
    return true;
  }
};

MainQueueDoorbell* gDoorbell = nullptr;  // main thread only

}  // namespace

void bindMainQueueToQtEventLoop() {
  QCoreApplication* application = QCoreApplication::instance();
  HB_DISPATCH_ASSERT(application, "bindMainQueueToQtEventLoop() needs the QCoreApplication");
  HB_DISPATCH_ASSERT(isMainThread(), "bindMainQueueToQtEventLoop() called off the main thread");
  if (!gDoorbell) {
    gDoorbell = new MainQueueDoorbell(application);
    QObject::connect(gDoorbell, &QObject::destroyed, [] {
      gDoorbell = nullptr;
      setMainQueueDoorbell(nullptr);  // no posting to a dead object once the application goes
    });
  }
  MainQueueDoorbell* target = gDoorbell;
  setMainQueueDoorbell([target] {
    // Normal priority: the drain takes its turn among input and other posted events.
    QCoreApplication::postEvent(target, new QEvent(kDoorbellEvent), Qt::NormalEventPriority);
  });
}

}  // namespace dispatch
