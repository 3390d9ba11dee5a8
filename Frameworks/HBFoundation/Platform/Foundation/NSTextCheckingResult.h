// NSTextCheckingResult: one match of a regular expression, with the ranges of its capture groups.
#pragma once

#include "HBFoundation/Platform/Foundation/NSGeometry.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <vector>

class NSRegularExpression;

// Immutable; any thread. Range 0 is the whole match; a group that took no part in the
// match has the range (NSNotFound, 0).
class NSTextCheckingResult : public NSObject {
  HB_OBJECT(NSTextCheckingResult, NSObject)
public:
  // `ranges` holds the whole match first; it must not be empty.
  static Ref<NSTextCheckingResult> regularExpressionCheckingResultWithRangesRegularExpression(
      std::vector<NSRange> ranges, const Ref<NSRegularExpression>& expression);

  NSRange range() const { return ranges_.front(); }
  uint64_t numberOfRanges() const { return ranges_.size(); }
  NSRange rangeAtIndex(uint64_t index) const;  // beyond numberOfRanges raises NSRangeException
  Ref<NSRegularExpression> regularExpression() const;
  // The same match moved by `offset` UTF-16 units (resultByAdjustingRangesWithOffset:).
  Ref<NSTextCheckingResult> resultByAdjustingRangesWithOffset(int64_t offset) const;

  QString description() const override;

protected:
  NSTextCheckingResult() = default;

private:
  std::vector<NSRange> ranges_;
  Ref<NSRegularExpression> expression_;
};
