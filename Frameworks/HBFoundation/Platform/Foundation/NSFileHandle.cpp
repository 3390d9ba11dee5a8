// NSFileHandle: descriptor ownership.
#include "HBFoundation/Platform/Foundation/NSFileHandle.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <unistd.h>

HB_IMPLEMENT_CLASS(NSFileHandle, NSObject) {}

Ref<NSFileHandle> NSFileHandle::initWithFileDescriptorCloseOnDealloc(int fd, bool closeOnDealloc) {
  fileDescriptor_.store(fd);
  closeOnDealloc_ = closeOnDealloc;
  return this;
}

void NSFileHandle::closeFile() {
  const int fd = fileDescriptor_.exchange(-1);
  if (fd >= 0 && closeOnDealloc_) ::close(fd);
}

void NSFileHandle::dealloc() { closeFile(); }
