// NSDate(HBFixableDateExtension): plain dates as fixable dates.
#include "HBFoundation/Platform/Foundation/NSDate.h"

#include "HBFoundation/ValueTypes/HBFixableDate.h"

Ref<HBFixableDate> NSDate::asFixableDate() const { return asFixableDateWithFixed(false); }

Ref<HBFixableDate> NSDate::asFixableDateWithFixed(bool fixed) const {
  return HBFixableDate::dateWithTimeIntervalSinceReferenceDateFixed(timeIntervalSinceReferenceDate(), fixed);
}
