// HBISODateFormatter: locale-independent text of calendar dates, close to ISO 8601, for the
// XML coder, importers and exporters.
#pragma once

#include "HBFoundation/Platform/Foundation/NSFormatter.h"

#include <QString>

#include <cstdint>
#include <memory>

class NSClass;
class NSDate;

enum HBISODateFormatterStyle : int32_t {
  HBISODateFormatterStyleDateTime = 0,              // 2024-03-05T07:04:09
  HBISODateFormatterStyleDate = 1,                  // 2024-03-05; a time when reading is ignored
  HBISODateFormatterStyleDateTimeWithFraction = 2,  // 2024-03-05T07:04:09.25 (no fraction when whole)
};

// Writes no time-zone designator: the formatter's time zone is implied, so a reader must use
// the writer's. Reads "Y-M-D" with 1-4 digits of year and 1-2 of month and day, optionally
// followed by "T", "t" or white space, the hour (1-2 digits), ":MM", ":SS" and a fraction;
// anything else fails with "Invalid ISO date string: %@". Out-of-range fields are not
// checked: they carry over like the calendar's own arithmetic (month 13 is January of the
// next year). The formatter belongs to its owner's thread.
// Until the platform calendar is available the formatter works in a Gregorian calendar of a
// time zone named by identifier (the default zone when none is set).
class HBISODateFormatter : public NSFormatter {
  HB_OBJECT(HBISODateFormatter, NSFormatter)
public:
  Ref<HBISODateFormatter> init();

  HBISODateFormatterStyle style() const { return style_; }
  void setStyle(HBISODateFormatterStyle style) { style_ = style; }  // other values write like DateTime
  QString timeZoneIdentifier() const;  // "GMT", "Europe/Berlin"; the default zone's when not set
  void setTimeZoneIdentifier(const QString& identifier);  // QString(): the default zone
  // The class of parsed dates: NSDate or a subclass; nullptr means NSDate.
  NSClass* dateClass() const { return dateClass_; }
  void setDateClass(NSClass* cls) { dateClass_ = cls; }

  QString stringFromDate(const Ref<NSDate>& date);  // "" for nil
  Ref<NSDate> dateFromString(const QString& string);  // nil when it does not parse (or is empty)
  // The date itself when nil or already of dateClass; else a dateClass instance of the same time.
  Ref<NSDate> resolvedDateFromDate(const Ref<NSDate>& date);

  // A date (or nil); another object raises NSInvalidArgumentException.
  QString stringForObjectValue(const Id& value) override;
  // Empty text: success with no value.
  bool getObjectValueForStringErrorDescription(Id* value, const QString& string, QString* errorDescription) override;

  // The text of a fraction of a second: at most 8 digits, no integer digit, no trailing
  // zeros (0.25 → ".25").
  static QString fractionText(double fraction);

protected:
  HBISODateFormatter();
  ~HBISODateFormatter() override;  // out of line: the calendar's type is private to the .cpp

private:
  struct Calendar;
  Calendar& calendar();

  HBISODateFormatterStyle style_ = HBISODateFormatterStyleDateTime;
  NSClass* dateClass_ = nullptr;  // class objects live for the process
  QString timeZoneIdentifier_;
  std::unique_ptr<Calendar> calendar_;  // made on first use
};
