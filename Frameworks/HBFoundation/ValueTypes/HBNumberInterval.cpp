// HBNumberInterval: containment and equality.
#include "HBFoundation/ValueTypes/HBNumberInterval.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBNumberInterval, NSObject) {}

Ref<HBNumberInterval> HBNumberInterval::initWithStartNumberInclusiveEndNumberInclusive(const Ref<NSNumber>& startNumber,
                                                                                       bool startInclusive,
                                                                                       const Ref<NSNumber>& endNumber,
                                                                                       bool endInclusive) {
  if (!super::init()) return nullptr;
  startNumber_ = startNumber, endNumber_ = endNumber;
  isStartInclusive_ = startInclusive, isEndInclusive_ = endInclusive;
  return this;
}

bool HBNumberInterval::containsNumber(const Ref<NSNumber>& number) const {
  HBAssert(number, "containsNumber needs a number, not nil");
  if (startNumber_) {
    const NSComparisonResult order = number->compareNumber(startNumber_.get());
    if (order == NSOrderedAscending || (order == NSOrderedSame && !isStartInclusive_)) return false;
  }
  if (endNumber_) {
    const NSComparisonResult order = number->compareNumber(endNumber_.get());
    if (order == NSOrderedDescending || (order == NSOrderedSame && !isEndInclusive_)) return false;
  }
  return true;
}

bool HBNumberInterval::isEqualToInterval(const Ref<HBNumberInterval>& other) const {
  return other && NS::isEqual(other->startNumber_, startNumber_) && NS::isEqual(other->endNumber_, endNumber_) &&
         other->isStartInclusive_ == isStartInclusive_ && other->isEndInclusive_ == isEndInclusive_;
}

bool HBNumberInterval::isEqual(const NSObject* other) const {
  const auto* interval = dynamic_cast<const HBNumberInterval*>(other);
  return interval && isEqualToInterval(Ref<HBNumberInterval>(const_cast<HBNumberInterval*>(interval)));
}

uint64_t HBNumberInterval::hash() const {
  const uint64_t start = startNumber_ ? startNumber_->hash() : 0, end = endNumber_ ? endNumber_->hash() : 0;
  return ((start * 37 + end) * 37 + isStartInclusive_) * 37 + isEndInclusive_;
}

QString HBNumberInterval::description() const {
  return (isStartInclusive_ ? u"["_qs : u"("_qs) + (startNumber_ ? startNumber_->description() : u"-inf"_qs) + u", "_qs +
         (endNumber_ ? endNumber_->description() : u"inf"_qs) + (isEndInclusive_ ? u"]"_qs : u")"_qs);
}
