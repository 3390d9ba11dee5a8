// HBDateRange: ordering and equality of date pairs.
#include "HBFoundation/ValueTypes/HBDateRange.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDateRange, NSObject) {
  HB_METHOD(b, "startDate", HBDateRange, startDate);
  HB_METHOD(b, "endDate", HBDateRange, endDate);
  HB_METHOD(b, "dates", HBDateRange, dates);
}

Ref<HBDateRange> HBDateRange::dateRangeWithStartDateEndDate(const Ref<NSDate>& startDate, const Ref<NSDate>& endDate) {
  return alloc()->initWithStartDateEndDate(startDate, endDate);
}

Ref<HBDateRange> HBDateRange::initWithStartDateEndDate(const Ref<NSDate>& startDate, const Ref<NSDate>& endDate) {
  if (!startDate || !endDate) return nullptr;
  if (!super::init()) return nullptr;
  startDate_ = startDate, endDate_ = endDate;
  return this;
}

Ref<NSArray> HBDateRange::dates() const { return NSArray::of({startDate_, endDate_}); }

NSComparisonResult HBDateRange::compare(const Id& other) {
  const Ref<HBDateRange> range = other.as<HBDateRange>();
  if (!range) return NSOrderedDescending;
  const NSComparisonResult order = startDate_->compare(range->startDate_);
  return order != NSOrderedSame ? order : endDate_->compare(range->endDate_);
}

bool HBDateRange::isEqual(const NSObject* other) const {
  const auto* range = dynamic_cast<const HBDateRange*>(other);
  return range && NS::isEqual(range->startDate_, startDate_) && NS::isEqual(range->endDate_, endDate_);
}

uint64_t HBDateRange::hash() const { return startDate_->hash() * 37 + endDate_->hash(); }

QString HBDateRange::description() const {
  return NS::stringWithFormat(u"%@ - %@"_qs, startDate_, endDate_);
}
