// HBDispatchFileWriter: the write source over a file handle.
#include "HBFoundation/GCD/HBDispatchFileWriter.h"

#include "HBFoundation/GCD/HBDispatchFileReader.h"
#include "HBFoundation/Platform/Foundation/NSFileHandle.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDispatchFileWriter, HBDispatchSource) {}

Ref<HBDispatchFileWriter> HBDispatchFileWriter::initWithFileHandleOnQueue(const Ref<NSFileHandle>& fileHandle,
                                                                          const ProtoRef<HBDispatchQueueing>& queue) {
  if (!fileHandle || fileHandle->fileDescriptor() < 0) return nullptr;
  if (!initWithTypeHandleMaskOnQueue(Type::Write, uint64_t(fileHandle->fileDescriptor()), 0, queue)) return nullptr;
  fileHandle_ = fileHandle;
  setCancelBlock(nullptr);
  return this;
}

void HBDispatchFileWriter::setCancelBlock(std::function<void()> block) {
  HBDispatchSource::setCancelBlock(HBDispatchCancelBlockHoldingFileHandle(fileHandle_, std::move(block)));
}
