// HBDateDisplayFormatterFormatterPart: a platform date pattern inside a date display format.
#pragma once

#include "HBFoundation/ValueTypes/HBDateDisplayFormatterPart.h"

class NSDateFormatter;

// Holds its platform date formatter (strong), set up by the parser and never changed after.
class HBDateDisplayFormatterFormatterPart : public HBDateDisplayFormatterPart {
  HB_OBJECT(HBDateDisplayFormatterFormatterPart, HBDateDisplayFormatterPart)
 public:
  Ref<HBDateDisplayFormatterFormatterPart> initWithDateFormatter(const Ref<NSDateFormatter>& dateFormatter);

  Ref<NSDateFormatter> dateFormatter() const { return dateFormatter_; }

  Ref<NSDate> appendStringForDateToStringWithFormatter(const Ref<NSDate>& date, QString& string,
                                                       HBDateDisplayFormatter* formatter) const override;
  // Reads the first 100 characters of the pattern: digits become "8"s in the first string,
  // month, quarter, weekday and AM/PM fields add the formatter's names as alternatives.
  void appendMaximumWidthStringsToForDateRangeFromToWithFormatter(
      const Ref<NSMutableArray>& array, const Ref<NSDate>& from, const Ref<NSDate>& to,
      HBDateDisplayFormatter* formatter) const override;
  QString description() const override;

 protected:
  HBDateDisplayFormatterFormatterPart() = default;

 private:
  // What one field of `length` letters adds to the array.
  void appendMaximumWidthOfFieldLengthTo(char16_t letter, int length, const Ref<NSMutableArray>& array) const;

  Ref<NSDateFormatter> dateFormatter_;
};
