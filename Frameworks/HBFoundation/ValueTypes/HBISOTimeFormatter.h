// HBISOTimeFormatter: locale-independent text of a time of day given as seconds after midnight.
#pragma once

#include "HBFoundation/Platform/Foundation/NSFormatter.h"

class NSNumber;

// Values are numbers of seconds from 0 to 86400 inclusive, written "HH:MM:SS" with the
// seconds in their shortest form ("08:30:00", "08:30:1.5", "24:00:00"). Reading takes the
// first "H[H][:MM[:SS[.fraction]]]" anywhere in the text; the hour may be 24 and the total
// must not pass 86400. No state; the owner's thread.
class HBISOTimeFormatter : public NSFormatter {
  HB_OBJECT(HBISOTimeFormatter, NSFormatter)
public:
  Ref<HBISOTimeFormatter> init();

  // Nil for nil; a time outside 0 to 86400 raises NSInvalidArgumentException.
  QString stringFromTime(const Ref<NSNumber>& time);
  Ref<NSNumber> timeFromString(const QString& string);  // nil when it does not parse

  // A number (or nil); another object raises NSInvalidArgumentException.
  QString stringForObjectValue(const Id& value) override;
  // Nil text: success with no value; anything without a valid time fails with
  // "Invalid ISO time string: %@".
  bool getObjectValueForStringErrorDescription(Id* value, const QString& string, QString* errorDescription) override;

protected:
  HBISOTimeFormatter() = default;
};
