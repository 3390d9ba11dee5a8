// HBDispatchFileReader: a source that reports when a file handle can be read without blocking.
#pragma once

#include "HBFoundation/GCD/HBDispatchSource.h"

class NSFileHandle;

// Keeps the handle, and the cancel block keeps it too, so its descriptor stays open until the
// cancel has finished. Starts disabled. Any thread.
class HBDispatchFileReader : public HBDispatchSource {
  HB_OBJECT(HBDispatchFileReader, HBDispatchSource)
public:
  // Nil when the handle has no open descriptor.
  Ref<HBDispatchFileReader> initWithFileHandleOnQueue(const Ref<NSFileHandle>& fileHandle,
                                                      const ProtoRef<HBDispatchQueueing>& queue);

  void setCancelBlock(std::function<void()> block) override;

  const Ref<NSFileHandle>& fileHandle() const { return _fileHandle; }
  // In the event block: the bytes that can be read (0 at end of file).
  uint64_t availableBytes() const { return data(); }

protected:
  HBDispatchFileReader() = default;

private:
  Ref<NSFileHandle> _fileHandle;
};

// The cancel block of the descriptor sources: holds the handle taken now, then runs the
// owner's block, if any.
std::function<void()> HBDispatchCancelBlockHoldingFileHandle(const Ref<NSFileHandle>& fileHandle,
                                                             std::function<void()> block);
