// HBDispatchFileObserver: a source that reports changes of a file or folder (vnode events).
#pragma once

#include "HBFoundation/GCD/HBDispatchSource.h"
#include "HBFoundation/Platform/Runtime/Ref.h"

#include <QUrl>

class NSFileHandle;

// The event mask and the data are dispatch::Source's kVnode… flags. Keeps the handle until
// cancel (the cancel block holds it until the cancel has finished). Starts disabled. Any
// thread.
class HBDispatchFileObserver : public HBDispatchSource {
  HB_OBJECT(HBDispatchFileObserver, HBDispatchSource)
public:
  Ref<HBDispatchFileObserver> initWithFileHandleEventMaskOnQueue(const Ref<NSFileHandle>& fileHandle, uint64_t eventMask,
                                                                 const ProtoRef<HBDispatchQueueing>& queue);
  // Opens the file URL's path for watching only (no reading: O_PATH, this system's
  // O_EVTONLY), closing the descriptor when the handle goes. Nil when the path cannot be
  // opened or is no file URL.
  Ref<HBDispatchFileObserver> initWithFileURLEventMaskOnQueue(const QUrl& URL, uint64_t eventMask,
                                                              const ProtoRef<HBDispatchQueueing>& queue);
  // The descriptor stays the caller's: it is not closed.
  Ref<HBDispatchFileObserver> initWithFileDescriptorEventMaskOnQueue(int fileDescriptor, uint64_t eventMask,
                                                                     const ProtoRef<HBDispatchQueueing>& queue);

  void setCancelBlock(std::function<void()> block) override;
  // Lets go of the handle, then cancels.
  void cancel() override;

  uint64_t eventMask() const { return eventMask_; }
  const QUrl& URL() const { return URL_; }
  Ref<NSFileHandle> fileHandle() const { return fileHandle_.load(); }  // nil after cancel

protected:
  HBDispatchFileObserver() = default;

private:
  uint64_t eventMask_ = 0;
  QUrl URL_;
  AtomicRef<NSFileHandle> fileHandle_;
};
