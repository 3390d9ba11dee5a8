// HBNumberInterval: a range of numbers with open or closed ends, used to map ranges of values
// (completion percentages, say) to other values.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

class NSNumber;

// A nil end is unbounded. Immutable; any thread.
class HBNumberInterval : public NSObject {
  HB_OBJECT(HBNumberInterval, NSObject)
public:
  Ref<HBNumberInterval> initWithStartNumberInclusiveEndNumberInclusive(const Ref<NSNumber>& startNumber,
                                                                       bool startInclusive,
                                                                       const Ref<NSNumber>& endNumber,
                                                                       bool endInclusive);

  Ref<NSNumber> startNumber() const { return startNumber_; }
  Ref<NSNumber> endNumber() const { return endNumber_; }
  bool isStartInclusive() const { return isStartInclusive_; }
  bool isEndInclusive() const { return isEndInclusive_; }

  // By numeric comparison; an end equal to the number includes it only when inclusive. The
  // number must not be nil.
  bool containsNumber(const Ref<NSNumber>& number) const;
  bool isEqualToInterval(const Ref<HBNumberInterval>& other) const;

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  QString description() const override;  // "[0, 10)", "(-inf, 5]"

protected:
  HBNumberInterval() = default;

private:
  Ref<NSNumber> startNumber_;
  Ref<NSNumber> endNumber_;
  bool isStartInclusive_ = false;
  bool isEndInclusive_ = false;
};
