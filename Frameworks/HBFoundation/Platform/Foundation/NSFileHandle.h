// NSFileHandle: an object that owns (or merely names) an open file descriptor.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <atomic>

// Only what dispatch sources need so far: wrapping a descriptor and closing it. A handle made
// to close on dealloc closes its descriptor when freed (or by closeFile, once). Any thread.
class NSFileHandle : public NSObject {
  HB_OBJECT(NSFileHandle, NSObject)
public:
  // Does not close the descriptor.
  Ref<NSFileHandle> initWithFileDescriptor(int fd) { return initWithFileDescriptorCloseOnDealloc(fd, false); }
  Ref<NSFileHandle> initWithFileDescriptorCloseOnDealloc(int fd, bool closeOnDealloc);

  int fileDescriptor() const { return fileDescriptor_.load(); }  // -1 once closed
  // Closes the descriptor when the handle owns it; otherwise only forgets it.
  void closeFile();

protected:
  NSFileHandle() = default;
  void dealloc() override;

private:
  std::atomic<int> fileDescriptor_{-1};
  bool closeOnDealloc_ = false;
};
