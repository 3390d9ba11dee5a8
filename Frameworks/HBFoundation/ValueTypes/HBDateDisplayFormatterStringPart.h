// HBDateDisplayFormatterStringPart: fixed text of a date display format.
#pragma once

#include "HBFoundation/ValueTypes/HBDateDisplayFormatterPart.h"

// A run of literal and localised text; immutable.
class HBDateDisplayFormatterStringPart : public HBDateDisplayFormatterPart {
  HB_OBJECT(HBDateDisplayFormatterStringPart, HBDateDisplayFormatterPart)
 public:
  Ref<HBDateDisplayFormatterStringPart> initWithString(const QString& string);

  QString string() const { return string_; }

  Ref<NSDate> appendStringForDateToStringWithFormatter(const Ref<NSDate>& date, QString& string,
                                                       HBDateDisplayFormatter* formatter) const override;
  void appendMaximumWidthStringsToForDateRangeFromToWithFormatter(
      const Ref<NSMutableArray>& array, const Ref<NSDate>& from, const Ref<NSDate>& to,
      HBDateDisplayFormatter* formatter) const override;
  QString description() const override;

 protected:
  HBDateDisplayFormatterStringPart() = default;

 private:
  QString string_;
};
