// HBDispatchFileObserver: the vnode source over a handle, a URL or a descriptor.
#include "HBFoundation/GCD/HBDispatchFileObserver.h"

#include "HBFoundation/GCD/HBDispatchFileReader.h"
#include "HBFoundation/Platform/Foundation/NSFileHandle.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

HB_IMPLEMENT_CLASS(HBDispatchFileObserver, HBDispatchSource) {}

Ref<HBDispatchFileObserver> HBDispatchFileObserver::initWithFileHandleEventMaskOnQueue(
    const Ref<NSFileHandle>& fileHandle, uint64_t eventMask, const ProtoRef<HBDispatchQueueing>& queue) {
  if (!fileHandle || fileHandle->fileDescriptor() < 0) return nullptr;
  if (!initWithTypeHandleMaskOnQueue(Type::Vnode, uint64_t(fileHandle->fileDescriptor()), eventMask, queue)) {
    return nullptr;
  }
  fileHandle_.store(fileHandle);
  eventMask_ = eventMask;
  setCancelBlock(nullptr);
  return this;
}

Ref<HBDispatchFileObserver> HBDispatchFileObserver::initWithFileURLEventMaskOnQueue(
    const QUrl& URL, uint64_t eventMask, const ProtoRef<HBDispatchQueueing>& queue) {
  if (!URL.isLocalFile()) return nullptr;
  const int fd = ::open(QFile::encodeName(URL.toLocalFile()).constData(), O_PATH | O_CLOEXEC);
  if (fd < 0) return nullptr;
  // The handle owns the descriptor from here on, whatever happens next.
  const Ref<NSFileHandle> handle = NSFileHandle::alloc()->initWithFileDescriptorCloseOnDealloc(fd, true);
  if (!initWithFileHandleEventMaskOnQueue(handle, eventMask, queue)) return nullptr;
  URL_ = URL;
  return this;
}

Ref<HBDispatchFileObserver> HBDispatchFileObserver::initWithFileDescriptorEventMaskOnQueue(
    int fileDescriptor, uint64_t eventMask, const ProtoRef<HBDispatchQueueing>& queue) {
  return initWithFileHandleEventMaskOnQueue(NSFileHandle::alloc()->initWithFileDescriptor(fileDescriptor), eventMask,
                                            queue);
}

void HBDispatchFileObserver::setCancelBlock(std::function<void()> block) {
  HBDispatchSource::setCancelBlock(HBDispatchCancelBlockHoldingFileHandle(fileHandle_.load(), std::move(block)));
}

void HBDispatchFileObserver::cancel() {
  fileHandle_.store(nullptr);
  HBDispatchSource::cancel();
}
