// HBDateDisplayFormatterPart: one parsed piece of a date display format.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

class HBDateDisplayFormatter;
class NSDate;
class NSMutableArray;

// Immutable once made, so copies of a formatter share their parts. The base renders nothing;
// subclasses give text, a date for the following parts, or both.
class HBDateDisplayFormatterPart : public NSObject {
  HB_OBJECT(HBDateDisplayFormatterPart, NSObject)
 public:
  // Appends the string to the first element (a mutable string) of a maximum-width array.
  static void addStringToMaxStringsArray(const QString& string, const Ref<NSMutableArray>& array);

  // Whether the text depends on the formatter's start or end date.
  virtual bool dependsOnDates() const { return false; }
  // Appends the part's text for the date and returns the date the next part is to use.
  virtual Ref<NSDate> appendStringForDateToStringWithFormatter(const Ref<NSDate>& date, QString& string,
                                                               HBDateDisplayFormatter* formatter) const;
  // Adds what the part contributes to a maximum-width array over the date range.
  virtual void appendMaximumWidthStringsToForDateRangeFromToWithFormatter(
      const Ref<NSMutableArray>& array, const Ref<NSDate>& from, const Ref<NSDate>& to,
      HBDateDisplayFormatter* formatter) const;

 protected:
  HBDateDisplayFormatterPart() = default;
};
