// HBDispatchPathObserver: watches a file and every folder on the way to it.
#pragma once

#include "HBFoundation/GCD/HBDispatchFileObserver.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSFileHandle.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"

#include <QUrl>

#include <functional>

// One HBDispatchFileObserver per existing segment: the file first, then its
// folders upwards, leaving out the root folder and every segment that cannot be opened, so a
// move or removal anywhere on the path is reported. All call the same block on the queue.
// Starts disabled: the owner enables it once, and ends it with dispose. Any thread.
class HBDispatchPathObserver : public NSObject {
  HB_OBJECT(HBDispatchPathObserver, NSObject)
public:
  // eventMask: dispatch::Source's kVnode… flags.
  Ref<HBDispatchPathObserver> initWithFileURLEventMaskOnQueueEventBlock(const QUrl& URL, uint64_t eventMask,
                                                                        const ProtoRef<HBDispatchQueueing>& queue,
                                                                        std::function<void()> eventBlock);

  void enable();
  void disable();
  void dispose();  // cancels every segment's source

  uint64_t eventMask() const { return eventMask_; }
  const QUrl& URL() const { return URL_; }
  // The watched segments, file first; fixed from the initialiser on.
  Ref<NSArray> segmentObservers() const { return segmentObservers_; }

protected:
  HBDispatchPathObserver() = default;

private:
  Ref<NSMutableArray> segmentObservers_;  // of HBDispatchFileObserver
  uint64_t eventMask_ = 0;
  QUrl URL_;
};
