// NSDateFormatter: dates to text and back in a locale's styles or an ICU pattern.
#pragma once

#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"

#include <QString>

#include <unicode/uversion.h>

#include <cstdint>
#include <memory>

U_NAMESPACE_BEGIN
class SimpleDateFormat;
U_NAMESPACE_END

class HBLocality;
class NSArray;
class NSCalendar;
class NSLocale;
class NSTimeZone;

enum NSDateFormatterStyle : uint64_t {
  NSDateFormatterNoStyle = 0,
  NSDateFormatterShortStyle = 1,   // 3/5/24, 7:04 AM
  NSDateFormatterMediumStyle = 2,  // Mar 5, 2024, 7:04:09 AM
  NSDateFormatterLongStyle = 3,    // March 5, 2024, 7:04:09 AM UTC
  NSDateFormatterFullStyle = 4,    // Tuesday, March 5, 2024, 7:04:09 AM Coordinated Universal Time
};

enum NSDateFormatterBehavior : uint64_t {
  NSDateFormatterBehaviorDefault = 0,
  NSDateFormatterBehavior10_0 = 1000,
  NSDateFormatterBehavior10_4 = 1040,
};

// Formats with the locale's pattern for the date and time styles, or with an explicit ICU
// pattern (dateFormat; setting a style afterwards replaces it with the style's pattern).
// With no style and no pattern the text is empty and nothing parses. Defaults: current
// locale, default time zone, the locale's calendar, not lenient, two-digit years from 1950
// on; fields a text does not give come from defaultDate, else from 2000-01-01 00:00 in the
// formatter's zone (so "9:30" alone is 2000-01-01 09:30). Parsing consumes the whole text or
// fails; a lenient formatter accepts looser text (other separators, missing literals, out of
// range values that carry over). The ICU formatter is built on first use and again after any
// setting changes. Belongs to one thread. copy() makes a formatter of the receiver's class
// with the same settings (a subclass's own fields at their defaults).
// Departures: doesRelativeDateFormatting is stored only ("today" is not written); the
// symbols are read from the locale, not settable; formatterBehavior is stored only.
class NSDateFormatter : public NSFormatter, virtual public NSCopying {
  HB_OBJECT(NSDateFormatter, NSFormatter)
public:
  // The locale's best pattern for the template's fields ("yMMMd" → "MMM d, y" in en_US);
  // QString() for a template with letters that are no fields. Options are unused (0).
  static QString dateFormatFromTemplateOptionsLocale(const QString& dateTemplate, uint64_t options,
                                                     const Ref<NSLocale>& locale);
  // In the current locale and default time zone; "" for a nil date.
  static QString localizedStringFromDateDateStyleTimeStyle(const Ref<NSDate>& date, NSDateFormatterStyle dateStyle,
                                                           NSDateFormatterStyle timeStyle);

  Ref<NSDateFormatter> init() { return this; }

  NSDateFormatterStyle dateStyle() const { return dateStyle_; }
  void setDateStyle(NSDateFormatterStyle style);
  NSDateFormatterStyle timeStyle() const { return timeStyle_; }
  void setTimeStyle(NSDateFormatterStyle style);
  // The pattern in use: the explicit one, else the locale's pattern for the styles ("" with
  // neither). Setting nil or "" clears the pattern.
  QString dateFormat() const;
  void setDateFormat(const QString& format);
  // Sets dateFormat to the locale's pattern for the template (as the class operation); an
  // unusable template leaves the format unchanged.
  void setLocalizedDateFormatFromTemplate(const QString& dateTemplate);

  Ref<NSLocale> locale() const;
  void setLocale(const Ref<NSLocale>& locale);  // nil: the current locale
  Ref<NSTimeZone> timeZone() const;
  void setTimeZone(const Ref<NSTimeZone>& timeZone);  // nil: the default time zone
  // The calendar in use: the set one, else a new calendar of the locale's identifier.
  // The formatter's time zone wins over the calendar's.
  Ref<NSCalendar> calendar() const;
  void setCalendar(const Ref<NSCalendar>& calendar);  // nil: the locale's
  bool isLenient() const { return lenient_; }
  void setLenient(bool lenient);
  Ref<NSDate> twoDigitStartDate() const { return twoDigitStartDate_; }
  void setTwoDigitStartDate(const Ref<NSDate>& date);  // nil: 1950-01-01 00:00 UTC
  Ref<NSDate> defaultDate() const { return defaultDate_; }
  void setDefaultDate(const Ref<NSDate>& date);
  bool doesRelativeDateFormatting() const { return relative_; }
  void setDoesRelativeDateFormatting(bool relative) { relative_ = relative; }
  NSDateFormatterBehavior formatterBehavior() const { return behavior_; }
  void setFormatterBehavior(NSDateFormatterBehavior behavior) { behavior_ = behavior; }

  // "" for nil.
  QString stringFromDate(const Ref<NSDate>& date) const;
  // nil when the text does not parse as a whole (empty text, trailing characters, a value out
  // of range unless lenient).
  Ref<NSDate> dateFromString(const QString& string) const;

  // Only dates (NSDate and subclasses) have text; anything else gives QString().
  QString stringForObjectValue(const Id& value) override;
  // The date of the whole text; false with a description ("Invalid date: “x”") otherwise.
  bool getObjectValueForStringErrorDescription(Id* value, const QString& string,
                                               QString* errorDescription) override;

  // Names in the formatter's locale and calendar (arrays of strings); weekdays from Sunday.
  Ref<NSArray> eraSymbols() const;
  Ref<NSArray> longEraSymbols() const;
  Ref<NSArray> monthSymbols() const;
  Ref<NSArray> shortMonthSymbols() const;
  Ref<NSArray> veryShortMonthSymbols() const;
  Ref<NSArray> standaloneMonthSymbols() const;
  Ref<NSArray> shortStandaloneMonthSymbols() const;
  Ref<NSArray> veryShortStandaloneMonthSymbols() const;
  Ref<NSArray> weekdaySymbols() const;
  Ref<NSArray> shortWeekdaySymbols() const;
  Ref<NSArray> veryShortWeekdaySymbols() const;
  Ref<NSArray> standaloneWeekdaySymbols() const;
  Ref<NSArray> shortStandaloneWeekdaySymbols() const;
  Ref<NSArray> veryShortStandaloneWeekdaySymbols() const;
  Ref<NSArray> quarterSymbols() const;
  Ref<NSArray> shortQuarterSymbols() const;
  Ref<NSArray> standaloneQuarterSymbols() const;
  Ref<NSArray> shortStandaloneQuarterSymbols() const;
  QString AMSymbol() const;
  QString PMSymbol() const;

  Id copyWithZone(void*) const override;

  // MARK: NSDateFormatter(HBExtensions)
  // Defined in HBFoundation/ValueTypes (the locality's owner): the locality's locale,
  // calendar and time zone.
  void setLocality(const Ref<HBLocality>& locality);

protected:
  // Out of line: the ICU formatter is only forward-declared here.
  NSDateFormatter();
  ~NSDateFormatter() override;

  // Copies this class's settings into a new formatter (copyWithZone's work).
  void copySettingsTo(NSDateFormatter* copy) const;

private:
  // The ICU formatter for the current settings, built when missing; nullptr when there is
  // nothing to format with (no style and no pattern).
  icu::SimpleDateFormat* icuFormatter() const;
  void invalidate();  // drops the ICU formatter after a setting changed

  NSDateFormatterStyle dateStyle_ = NSDateFormatterNoStyle;
  NSDateFormatterStyle timeStyle_ = NSDateFormatterNoStyle;
  QString format_;  // the explicit pattern; null: the styles'
  Ref<NSLocale> locale_;      // nil: the current locale at build time
  Ref<NSTimeZone> timeZone_;  // nil: the default time zone at build time
  Ref<NSCalendar> calendar_;  // nil: the locale's
  bool lenient_ = false;
  bool relative_ = false;
  NSDateFormatterBehavior behavior_ = NSDateFormatterBehaviorDefault;
  Ref<NSDate> twoDigitStartDate_;  // nil: 1950-01-01
  Ref<NSDate> defaultDate_;
  mutable std::unique_ptr<icu::SimpleDateFormat> icuFormat_;
};
