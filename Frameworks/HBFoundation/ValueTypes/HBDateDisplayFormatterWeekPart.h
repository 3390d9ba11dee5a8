// HBDateDisplayFormatterWeekPart: the calendar-week number of a date, or the start of its
// calendar week for the parts after it, or both.
#pragma once

#include "HBFoundation/ValueTypes/HBDateDisplayFormatterPart.h"

#include <cstdint>

// Immutable. Calendar weeks follow the locality's calendar: week 1 begins on the first
// weekday on or before 4 January when weeks begin on Monday, on or before 1 January else.
class HBDateDisplayFormatterWeekPart : public HBDateDisplayFormatterPart {
  HB_OBJECT(HBDateDisplayFormatterWeekPart, HBDateDisplayFormatterPart)
 public:
  // dateAdjustment: 0 none, 1 the start of the calendar week, 2 the same except 1 January of
  // the week-year for week 1.
  Ref<HBDateDisplayFormatterWeekPart> initWithDisplayWeekDateAdjustment(bool displayWeek,
                                                                        int32_t dateAdjustment);

  bool displayWeek() const { return displayWeek_; }
  int32_t dateAdjustment() const { return dateAdjustment_; }

  Ref<NSDate> appendStringForDateToStringWithFormatter(const Ref<NSDate>& date, QString& string,
                                                       HBDateDisplayFormatter* formatter) const override;
  void appendMaximumWidthStringsToForDateRangeFromToWithFormatter(
      const Ref<NSMutableArray>& array, const Ref<NSDate>& from, const Ref<NSDate>& to,
      HBDateDisplayFormatter* formatter) const override;
  QString description() const override;

 protected:
  HBDateDisplayFormatterWeekPart() = default;

 private:
  bool displayWeek_ = false;
  int32_t dateAdjustment_ = 0;
};
