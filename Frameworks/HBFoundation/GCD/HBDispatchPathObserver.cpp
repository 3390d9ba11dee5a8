// HBDispatchPathObserver: one file observer per segment of the path.
#include "HBFoundation/GCD/HBDispatchPathObserver.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDispatchPathObserver, NSObject) {}

namespace {

// "/a/b/c.txt" gives "/a/b"; "/a" gives "/".
QString parentPath(const QString& path) {
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

}  // namespace

Ref<HBDispatchPathObserver> HBDispatchPathObserver::initWithFileURLEventMaskOnQueueEventBlock(
    const QUrl& URL, uint64_t eventMask, const ProtoRef<HBDispatchQueueing>& queue, std::function<void()> eventBlock) {
  if (!super::init()) return nullptr;
  segmentObservers_ = NSMutableArray::array();
  eventMask_ = eventMask;
  URL_ = URL;
  QString path = URL.toLocalFile();
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  // The root folder itself is not watched.
  for (; path.size() > 1; path = parentPath(path)) {
    const Ref<HBDispatchFileObserver> segment =
        HBDispatchFileObserver::alloc()->initWithFileURLEventMaskOnQueue(QUrl::fromLocalFile(path), eventMask, queue);
    if (!segment) continue;  // a segment that does not exist (yet) is left out
    segment->setEventBlock(eventBlock);
    segmentObservers_->addObject(segment);
  }
  return this;
}

void HBDispatchPathObserver::enable() {
  for (const Id& segment : segmentObservers_->enumerable()) segment.as<HBDispatchFileObserver>()->enable();
}

void HBDispatchPathObserver::disable() {
  for (const Id& segment : segmentObservers_->enumerable()) segment.as<HBDispatchFileObserver>()->disable();
}

void HBDispatchPathObserver::dispose() {
  for (const Id& segment : segmentObservers_->enumerable()) segment.as<HBDispatchFileObserver>()->cancel();
}
