// HBFixableDate: a date with a flag telling whether it is fixed, as schedule items keep their
// given start and end dates.
#pragma once

#include "HBFoundation/XML/HBXMLCoding.h"

#include "HBFoundation/Platform/Foundation/NSDate.h"

#include <QString>

class HBXMLCoder;
class NSError;
class NSXMLElement;

// An immutable date (copy() answers the date itself); any thread may share one. The moment is
// kept by the base, so every date operation works on it; the flag is this class's own.
// Equality needs another fixable date with exactly the same moment and flag, so a plain date
// is never equal to a fixable date from this side (a plain date compares only moments).
// XML element "fixableDate": "value" (ISO date and time in GMT, whole seconds: the fraction
// is lost) and "fixed"="true" only when fixed.
class HBFixableDate : public NSDate, virtual public HBXMLCoding {
  HB_OBJECT(HBFixableDate, NSDate)
public:
  static Ref<HBFixableDate> dateWithTimeIntervalSinceReferenceDateFixed(NSTimeInterval seconds, bool fixed);

  // The designated initialiser.
  Ref<HBFixableDate> initWithTimeIntervalSinceReferenceDateFixed(NSTimeInterval seconds, bool fixed);
  Ref<HBFixableDate> initWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds);  // not fixed
  Ref<HBFixableDate> initWithDateFixed(const Ref<NSDate>& date, bool fixed);  // nil for a nil date
  Ref<HBFixableDate> init();  // now, not fixed
  // Fails with HBErrorDomain 32 "Invalid fixable date XML element: %@" when "value" holds no
  // date; fixed exactly when "fixed" is "true".
  Ref<HBFixableDate> initWithXMLElementCoderError(const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder,
                                                  Ref<NSError>* error);

  NSTimeInterval absoluteTime() const { return timeIntervalSinceReferenceDate(); }
  bool isFixed() const { return fixed_; }

  // The date itself when the flag is already as asked, else a new date of the same moment.
  Ref<HBFixableDate> dateWithFixed(bool fixed) const;
  Ref<HBFixableDate> asFixableDateWithFixed(bool fixed) const override { return dateWithFixed(fixed); }
  Ref<HBFixableDate> asFixableDate() const override;  // the date itself
  Ref<NSDate> asNSDate() const;                        // a plain date of the same moment
  // A fixable date with the same flag, moved by the interval.
  Ref<NSDate> dateByAddingTimeInterval(NSTimeInterval seconds) const override;

  Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) override;

  bool isEqual(const NSObject* other) const override;
  // Another fixable date with the same flag whose moment differs by at most 1e-7 of the larger
  // of the two (in magnitude): about 73 seconds in 2024.
  bool isEqualFuzzy(const Id& other) override;
  QString description() const override;  // the date's description, then " !" when fixed
  QString descriptionWithLocale(const Id& locale) const;  // the locale is not used

protected:
  HBFixableDate() = default;

private:
  bool fixed_ = false;
};
