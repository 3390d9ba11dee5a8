// HBTemporaryExceptionFilter: a filter of expected exceptions around one operation; inert here.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <exception>
#include <functional>

// Whether an exception is expected.
using HBExceptionFilterBlock = std::function<bool(const std::exception_ptr&)>;

// Callers make a filter around an operation that may raise an expected exception and
// dispose of it afterwards. This system filters nothing: exceptionFilterWithFilterBlock
// answers nil, so the operation runs unfiltered.
class HBTemporaryExceptionFilter : public NSObject {
  HB_OBJECT(HBTemporaryExceptionFilter, NSObject)
public:
  static Ref<HBTemporaryExceptionFilter> exceptionFilterWithFilterBlock(HBExceptionFilterBlock block);  // nil
  void dispose() {}
  const HBExceptionFilterBlock& filterBlock() const { return filterBlock_; }

protected:
  HBTemporaryExceptionFilter() = default;

private:
  HBExceptionFilterBlock filterBlock_;
};
