// HBDateFormatter: empty entries, parsing in the locale's other styles, and the date class.
#include "HBFoundation/ValueTypes/HBDateFormatter.h"

#include "HBFoundation/Extensions/NSString-HBExtensions.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDateFormatter, NSDateFormatter) {}

bool HBDateFormatter::getObjectValueForStringErrorDescription(Id* value, const QString& string,
                                                              QString* errorDescription) {
  if (allowsEmpty_ && HB::stringByTrimmingSpaces(string).isEmpty()) {
    if (value) *value = nullptr;
    return true;
  }
  Id parsed;
  const bool success =
      !isLenient() || isFallbackFormatter_
          ? super::getObjectValueForStringErrorDescription(&parsed, string, errorDescription)
          : getObjectValueByDetectingStyleForStringErrorDescription(&parsed, string, errorDescription);
  if (!success) return false;
  if (value) *value = Id(resolvedDateFromDate(parsed.as<NSDate>()));
  return true;
}

bool HBDateFormatter::getObjectValueByDetectingStyleForStringErrorDescription(Id* value,
                                                                              const QString& string,
                                                                              QString* errorDescription) {
  if (super::getObjectValueForStringErrorDescription(value, string, errorDescription)) return true;
  using Getter = Ref<HBDateFormatter> (HBDateFormatter::*)();
  static constexpr Getter kCopies[] = {
      &HBDateFormatter::shortDateFormatter,          &HBDateFormatter::mediumDateFormatter,
      &HBDateFormatter::longDateFormatter,           &HBDateFormatter::fullDateFormatter,
      &HBDateFormatter::shortDateShortTimeFormatter, &HBDateFormatter::mediumDateShortTimeFormatter,
      &HBDateFormatter::longDateShortTimeFormatter,  &HBDateFormatter::fullDateShortTimeFormatter,
  };
  for (const Getter getter : kCopies) {
    // A copy is a fallback formatter, so it parses only with its own style.
    if ((this->*getter)()->NSDateFormatter::getObjectValueForStringErrorDescription(value, string,
                                                                                    errorDescription)) {
      return true;
    }
  }
  return false;
}

Ref<NSDate> HBDateFormatter::resolvedDateFromDate(const Ref<NSDate>& date) const {
  NSClass* const dateClass = dateClass_ ? dateClass_ : NSDate::classObject();
  if (!date || date->class_()->isSubclassOfClass(dateClass)) return date;
  // Only the base's interval is set: a subclass of NSDate keeps its moment there unless it
  // overrides the primitive, which date classes of this system do not.
  const Ref<NSDate> resolved = dateClass->createInstance().as<NSDate>();
  if (!resolved) return date;  // an abstract or non-date class: keep the platform date
  return resolved->initWithTimeIntervalSinceReferenceDate(date->timeIntervalSinceReferenceDate());
}

Ref<HBDateFormatter> HBDateFormatter::copyWithDateStyleTimeStyle(NSDateFormatterStyle dateStyle,
                                                                 NSDateFormatterStyle timeStyle) {
  const Ref<HBDateFormatter> copy = Id(copyWithZone(nullptr)).as<HBDateFormatter>();
  copy->setDateStyle(dateStyle);
  copy->setTimeStyle(timeStyle);
  copy->setIsFallbackFormatter(true);
  return copy;
}

Ref<HBDateFormatter> HBDateFormatter::styleCopy(Ref<HBDateFormatter>& slot, NSDateFormatterStyle dateStyle,
                                                NSDateFormatterStyle timeStyle) {
  if (!slot) slot = copyWithDateStyleTimeStyle(dateStyle, timeStyle);
  return slot;
}

Ref<HBDateFormatter> HBDateFormatter::shortDateFormatter() {
  return styleCopy(_shortDateFormatter, NSDateFormatterShortStyle, NSDateFormatterNoStyle);
}
Ref<HBDateFormatter> HBDateFormatter::mediumDateFormatter() {
  return styleCopy(_mediumDateFormatter, NSDateFormatterMediumStyle, NSDateFormatterNoStyle);
}
Ref<HBDateFormatter> HBDateFormatter::longDateFormatter() {
  return styleCopy(_longDateFormatter, NSDateFormatterLongStyle, NSDateFormatterNoStyle);
}
Ref<HBDateFormatter> HBDateFormatter::fullDateFormatter() {
  return styleCopy(_fullDateFormatter, NSDateFormatterFullStyle, NSDateFormatterNoStyle);
}
Ref<HBDateFormatter> HBDateFormatter::shortDateShortTimeFormatter() {
  return styleCopy(_shortDateShortTimeFormatter, NSDateFormatterShortStyle, NSDateFormatterShortStyle);
}
Ref<HBDateFormatter> HBDateFormatter::mediumDateShortTimeFormatter() {
  return styleCopy(_mediumDateShortTimeFormatter, NSDateFormatterMediumStyle, NSDateFormatterShortStyle);
}
Ref<HBDateFormatter> HBDateFormatter::longDateShortTimeFormatter() {
  return styleCopy(_longDateShortTimeFormatter, NSDateFormatterLongStyle, NSDateFormatterShortStyle);
}
Ref<HBDateFormatter> HBDateFormatter::fullDateShortTimeFormatter() {
  return styleCopy(_fullDateShortTimeFormatter, NSDateFormatterFullStyle, NSDateFormatterShortStyle);
}
