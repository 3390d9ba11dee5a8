// HBDateRange: a pair of dates, the value of the date-range properties of the model.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

class NSArray;
class NSDate;

// Both dates are required: the initialiser answers nil when either is missing. Immutable;
// copy answers the receiver; any thread.
class HBDateRange : public NSObject, virtual public NSCopying {
  HB_OBJECT(HBDateRange, NSObject)
public:
  static Ref<HBDateRange> dateRangeWithStartDateEndDate(const Ref<NSDate>& startDate, const Ref<NSDate>& endDate);
  Ref<HBDateRange> initWithStartDateEndDate(const Ref<NSDate>& startDate, const Ref<NSDate>& endDate);

  Ref<NSDate> startDate() const { return startDate_; }
  Ref<NSDate> endDate() const { return endDate_; }
  Ref<NSArray> dates() const;  // (start date, end date)

  // By the start dates, then by the end dates; 1 for anything but a date range.
  NSComparisonResult compare(const Id& other) override;
  bool isEqual(const NSObject* other) const override;  // equal start and end dates
  uint64_t hash() const override;
  QString description() const override;
  Id copyWithZone(void*) const override { return Id(const_cast<HBDateRange*>(this)); }

protected:
  HBDateRange() = default;

private:
  Ref<NSDate> startDate_;  // never nil once initialised
  Ref<NSDate> endDate_;    // never nil once initialised
};
