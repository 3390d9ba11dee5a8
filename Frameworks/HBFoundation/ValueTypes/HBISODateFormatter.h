// HBISODateFormatter: locale-independent text of calendar dates, close to ISO 8601, for the
// XML coder, importers and exporters.
#pragma once

#include "HBFoundation/Platform/Foundation/NSFormatter.h"

#include <QString>

#include <cstdint>

class NSCalendar;
class NSClass;
class NSDate;
class NSNumberFormatter;

enum HBISODateFormatterStyle : int32_t {
  HBISODateFormatterStyleDateTime = 0,              // 2024-03-05T07:04:09
  HBISODateFormatterStyleDate = 1,                  // 2024-03-05; a time when reading is ignored
  HBISODateFormatterStyleDateTimeWithFraction = 2,  // 2024-03-05T07:04:09.25 (no fraction when whole)
};

// Works in its calendar, whose time zone is implied: no time-zone designator is written, so a
// reader must use the writer's zone. Reads "Y-M-D" with 1-4 digits of year and 1-2 of month
// and day, optionally followed by "T", "t" or white space, the hour (1-2 digits), ":MM",
// ":SS" and a fraction; anything else fails with "Invalid ISO date string: %@". Out-of-range
// fields are not checked: they carry over like the calendar's own arithmetic (month 13 is
// January of the next year). The formatter belongs to its owner's thread.
class HBISODateFormatter : public NSFormatter {
  HB_OBJECT(HBISODateFormatter, NSFormatter)
public:
  // The shared writer of fractions of a second: 1 to 8 fraction digits, no integer digit, "."
  // always shown, locale "en-US" (0.25 → ".25"). Made once; stringFromDate serialises its use,
  // so other callers on other threads must not use it unguarded.
  static Ref<NSNumberFormatter> fractionFormatter();

  Ref<HBISODateFormatter> init();

  HBISODateFormatterStyle style() const { return style_; }
  void setStyle(HBISODateFormatterStyle style) { style_ = style; }  // other values write like DateTime
  // The calendar of all conversions; the first read without one stores the user's current
  // calendar (current locale, default time zone). Held, not copied: changing its zone later
  // changes the formatter's.
  Ref<NSCalendar> calendar();
  void setCalendar(const Ref<NSCalendar>& calendar);
  // The class of parsed dates: NSDate or a subclass; nullptr means NSDate.
  NSClass* dateClass() const { return dateClass_; }
  void setDateClass(NSClass* cls) { dateClass_ = cls; }

  QString stringFromDate(const Ref<NSDate>& date);  // "" for nil or a date the calendar cannot place
  Ref<NSDate> dateFromString(const QString& string);  // nil when it does not parse (or is empty)
  // The date itself when nil or already of dateClass; else a dateClass instance of the same time.
  Ref<NSDate> resolvedDateFromDate(const Ref<NSDate>& date);

  // A date (or nil); another object raises NSInvalidArgumentException.
  QString stringForObjectValue(const Id& value) override;
  // Empty text: success with no value.
  bool getObjectValueForStringErrorDescription(Id* value, const QString& string, QString* errorDescription) override;

protected:
  HBISODateFormatter();
  ~HBISODateFormatter() override;  // out of line: the fields hold forward-declared classes

private:
  HBISODateFormatterStyle style_ = HBISODateFormatterStyleDateTime;
  NSClass* dateClass_ = nullptr;  // class objects live for the process
  Ref<NSCalendar> calendar_;      // nil until set or first read
};
