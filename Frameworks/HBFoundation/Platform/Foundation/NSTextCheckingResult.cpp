// NSTextCheckingResult: the ranges of a regular-expression match.
#include "HBFoundation/Platform/Foundation/NSTextCheckingResult.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSRegularExpression.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSTextCheckingResult, NSObject) {}

Ref<NSTextCheckingResult> NSTextCheckingResult::regularExpressionCheckingResultWithRangesRegularExpression(
    std::vector<NSRange> ranges, const Ref<NSRegularExpression>& expression) {
  HBAssert(!ranges.empty(), "a match has at least its own range");
  Ref<NSTextCheckingResult> result = alloc();
  result->ranges_ = std::move(ranges);
  result->expression_ = expression;
  return result;
}

NSRange NSTextCheckingResult::rangeAtIndex(uint64_t index) const {
  if (index >= ranges_.size()) {
    NSException::raise(NSRangeException, QStringLiteral("range index %1 beyond %2 ranges").arg(index).arg(ranges_.size()));
  }
  return ranges_[index];
}

Ref<NSTextCheckingResult> NSTextCheckingResult::resultByAdjustingRangesWithOffset(int64_t offset) const {
  std::vector<NSRange> moved = ranges_;
  for (NSRange& range : moved)
    if (range.location != uint64_t(NSNotFound)) range.location = uint64_t(int64_t(range.location) + offset);
  return regularExpressionCheckingResultWithRangesRegularExpression(std::move(moved), expression_);
}

QString NSTextCheckingResult::description() const {
  return QStringLiteral("<NSTextCheckingResult: {%1, %2}>").arg(range().location).arg(range().length);
}

Ref<NSRegularExpression> NSTextCheckingResult::regularExpression() const { return expression_; }
