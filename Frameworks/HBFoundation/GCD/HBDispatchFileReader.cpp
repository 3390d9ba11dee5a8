// HBDispatchFileReader: the read source over a file handle.
#include "HBFoundation/GCD/HBDispatchFileReader.h"

#include "HBFoundation/Platform/Foundation/NSFileHandle.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDispatchFileReader, HBDispatchSource) {}

std::function<void()> HBDispatchCancelBlockHoldingFileHandle(const Ref<NSFileHandle>& fileHandle,
                                                             std::function<void()> block) {
  return [fileHandle, block = std::move(block)] {
    if (block) block();
  };
}

Ref<HBDispatchFileReader> HBDispatchFileReader::initWithFileHandleOnQueue(const Ref<NSFileHandle>& fileHandle,
                                                                          const ProtoRef<HBDispatchQueueing>& queue) {
  if (!fileHandle || fileHandle->fileDescriptor() < 0) return nullptr;
  if (!initWithTypeHandleMaskOnQueue(Type::Read, uint64_t(fileHandle->fileDescriptor()), 0, queue)) return nullptr;
  _fileHandle = fileHandle;
  setCancelBlock(nullptr);
  return this;
}

void HBDispatchFileReader::setCancelBlock(std::function<void()> block) {
  HBDispatchSource::setCancelBlock(HBDispatchCancelBlockHoldingFileHandle(_fileHandle, std::move(block)));
}
