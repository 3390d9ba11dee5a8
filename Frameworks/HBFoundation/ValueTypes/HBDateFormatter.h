// HBDateFormatter: the date formatter of editable date fields, which also reads dates typed
// in the locale's other date styles.
#pragma once

#include "HBFoundation/Platform/Foundation/NSDateFormatter.h"

#include <QString>

class NSClass;
class NSDate;

// A lenient formatter that is not itself a style copy tries, after its own settings, the
// short, medium, long and full date styles and then those with the short time style, each in
// a copy made on first use and kept; a non-lenient formatter and a style copy parse only with
// their own settings. Parsed dates come back as instances of dateClass. Belongs to one thread
// (the copies are made without locking).
class HBDateFormatter : public NSDateFormatter {
  HB_OBJECT(HBDateFormatter, NSDateFormatter)
 public:
  Ref<HBDateFormatter> init() { return super::init() ? this : nullptr; }

  // Only white space parses as no date (with success).
  bool allowsEmpty() const { return allowsEmpty_; }
  void setAllowsEmpty(bool allowsEmpty) { allowsEmpty_ = allowsEmpty; }
  // The class of parsed dates: NSDate or a subclass; nil means NSDate.
  NSClass* dateClass() const { return dateClass_; }
  void setDateClass(NSClass* dateClass) { dateClass_ = dateClass; }
  // Set on the style copies: such a formatter parses only with its own style.
  bool isFallbackFormatter() const { return isFallbackFormatter_; }
  void setIsFallbackFormatter(bool isFallbackFormatter) { isFallbackFormatter_ = isFallbackFormatter; }

  bool getObjectValueForStringErrorDescription(Id* value, const QString& string,
                                               QString* errorDescription) override;
  // Own settings first, then the style copies; the first success wins. When all fail, the
  // answer and description are the last copy's (full date, short time).
  bool getObjectValueByDetectingStyleForStringErrorDescription(Id* value, const QString& string,
                                                               QString* errorDescription);
  // The date itself when nil or already of dateClass; otherwise a new dateClass instance of
  // the same moment.
  Ref<NSDate> resolvedDateFromDate(const Ref<NSDate>& date) const;
  // A platform copy (same class, locale, calendar, time zone, leniency; this class's
  // properties at their defaults) with the styles, marked as a fallback formatter.
  Ref<HBDateFormatter> copyWithDateStyleTimeStyle(NSDateFormatterStyle dateStyle,
                                                  NSDateFormatterStyle timeStyle);

  Ref<HBDateFormatter> shortDateFormatter();
  Ref<HBDateFormatter> mediumDateFormatter();
  Ref<HBDateFormatter> longDateFormatter();
  Ref<HBDateFormatter> fullDateFormatter();
  Ref<HBDateFormatter> shortDateShortTimeFormatter();
  Ref<HBDateFormatter> mediumDateShortTimeFormatter();
  Ref<HBDateFormatter> longDateShortTimeFormatter();
  Ref<HBDateFormatter> fullDateShortTimeFormatter();

 protected:
  HBDateFormatter() = default;

 private:
  // The kept copy for the styles, made on first use.
  Ref<HBDateFormatter> styleCopy(Ref<HBDateFormatter>& slot, NSDateFormatterStyle dateStyle,
                                 NSDateFormatterStyle timeStyle);

  bool allowsEmpty_ = false;
  NSClass* dateClass_ = nullptr;  // class objects are immortal
  bool isFallbackFormatter_ = false;
  Ref<HBDateFormatter> _shortDateFormatter;
  Ref<HBDateFormatter> _mediumDateFormatter;
  Ref<HBDateFormatter> _longDateFormatter;
  Ref<HBDateFormatter> _fullDateFormatter;
  Ref<HBDateFormatter> _shortDateShortTimeFormatter;
  Ref<HBDateFormatter> _mediumDateShortTimeFormatter;
  Ref<HBDateFormatter> _longDateShortTimeFormatter;
  Ref<HBDateFormatter> _fullDateShortTimeFormatter;
};
