// NSCalendar: components, arithmetic, ranges and symbols over an ICU calendar.
#include "HBFoundation/Platform/Foundation/NSCalendar.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <unicode/calendar.h>

HB_IMPLEMENT_CLASS(NSCalendar, NSObject) {}

NSCalendar::NSCalendar() = default;
NSCalendar::~NSCalendar() = default;

bool NSCalendar::isEqual(const NSObject* other) const { return other == this; }

uint64_t NSCalendar::hash() const { return qHash(identifier_, 0); }

QString NSCalendar::description() const { return identifier_; }

Id NSCalendar::copyWithZone(void*) const {
  NSException::raiseFormat(NSInternalInconsistencyException, u"NSCalendar copy is not yet written"_qs);
}
