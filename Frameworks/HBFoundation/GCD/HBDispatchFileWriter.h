// HBDispatchFileWriter: a source that reports when a file handle can be written without blocking.
#pragma once

#include "HBFoundation/GCD/HBDispatchSource.h"

class NSFileHandle;

// Keeps the handle, and the cancel block keeps it too, so its descriptor stays open until the
// cancel has finished. Starts disabled. Any thread.
class HBDispatchFileWriter : public HBDispatchSource {
  HB_OBJECT(HBDispatchFileWriter, HBDispatchSource)
public:
  // Nil when the handle has no open descriptor.
  Ref<HBDispatchFileWriter> initWithFileHandleOnQueue(const Ref<NSFileHandle>& fileHandle,
                                                      const ProtoRef<HBDispatchQueueing>& queue);

  void setCancelBlock(std::function<void()> block) override;

  const Ref<NSFileHandle>& fileHandle() const { return fileHandle_; }
  // In the event block: the space for writing (1 where the descriptor does not tell).
  uint64_t availableBytes() const { return data(); }

protected:
  HBDispatchFileWriter() = default;

private:
  Ref<NSFileHandle> fileHandle_;
};
