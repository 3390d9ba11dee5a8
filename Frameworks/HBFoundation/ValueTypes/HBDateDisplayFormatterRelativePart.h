// HBDateDisplayFormatterRelativePart: the number of a unit counted from the start or back from
// the end date of a date display formatter.
#pragma once

#include "HBFoundation/ValueTypes/HBDateDisplayFormatterPart.h"

// Immutable. The unit holding the reference date is 1, the next 2, the one before -1; 0 never
// occurs. Months are calendar months of the locality's calendar; other units are fixed
// numbers of seconds. Without its reference date the part writes nothing.
class HBDateDisplayFormatterRelativePart : public HBDateDisplayFormatterPart {
  HB_OBJECT(HBDateDisplayFormatterRelativePart, HBDateDisplayFormatterPart)
 public:
  // divisor: seconds per unit, or months per unit when basedOnMonths.
  Ref<HBDateDisplayFormatterRelativePart> initWithFromEndBasedOnMonthsDivisor(bool fromEnd,
                                                                              bool basedOnMonths,
                                                                              double divisor);

  bool fromEnd() const { return fromEnd_; }
  bool basedOnMonths() const { return basedOnMonths_; }
  double divisor() const { return divisor_; }

  bool dependsOnDates() const override { return true; }
  Ref<NSDate> appendStringForDateToStringWithFormatter(const Ref<NSDate>& date, QString& string,
                                                       HBDateDisplayFormatter* formatter) const override;
  // The whole number of units in the range plus 2 (room for a sign or one more digit); a month
  // counts as 30 days here.
  void appendMaximumWidthStringsToForDateRangeFromToWithFormatter(
      const Ref<NSMutableArray>& array, const Ref<NSDate>& from, const Ref<NSDate>& to,
      HBDateDisplayFormatter* formatter) const override;
  QString description() const override;

 protected:
  HBDateDisplayFormatterRelativePart() = default;

 private:
  bool fromEnd_ = false;
  bool basedOnMonths_ = false;
  double divisor_ = 1;
};
