// HBTemporaryExceptionFilter: the inert filter.
#include "HBFoundation/Diagnostics/HBTemporaryExceptionFilter.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBTemporaryExceptionFilter, NSObject) {}

Ref<HBTemporaryExceptionFilter> HBTemporaryExceptionFilter::exceptionFilterWithFilterBlock(HBExceptionFilterBlock) {
  return nullptr;
}
