// NSDateFormatter: styles, patterns and templates over ICU's SimpleDateFormat.
#include "HBFoundation/Platform/Foundation/NSDateFormatter.h"

#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <unicode/smpdtfmt.h>

HB_IMPLEMENT_CLASS(NSDateFormatter, NSFormatter) {}

NSDateFormatter::NSDateFormatter() = default;
NSDateFormatter::~NSDateFormatter() = default;

QString NSDateFormatter::stringForObjectValue(const Id&) {
  NSException::raiseFormat(NSInternalInconsistencyException, u"NSDateFormatter is not yet written"_qs);
}

bool NSDateFormatter::getObjectValueForStringErrorDescription(Id*, const QString&, QString*) {
  NSException::raiseFormat(NSInternalInconsistencyException, u"NSDateFormatter is not yet written"_qs);
}

Id NSDateFormatter::copyWithZone(void*) const {
  NSException::raiseFormat(NSInternalInconsistencyException, u"NSDateFormatter is not yet written"_qs);
}

void NSDateFormatter::invalidate() { icuFormat_.reset(); }
