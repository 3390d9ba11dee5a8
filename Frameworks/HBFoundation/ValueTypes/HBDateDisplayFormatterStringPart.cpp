// HBDateDisplayFormatterStringPart: fixed text, the same for every date.
#include "HBFoundation/ValueTypes/HBDateDisplayFormatterStringPart.h"

#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDateDisplayFormatterStringPart, HBDateDisplayFormatterPart) {}

Ref<HBDateDisplayFormatterStringPart> HBDateDisplayFormatterStringPart::initWithString(
    const QString& string) {
  if (!super::init()) return nullptr;
  string_ = string;
  return this;
}

Ref<NSDate> HBDateDisplayFormatterStringPart::appendStringForDateToStringWithFormatter(
    const Ref<NSDate>& date, QString& string, HBDateDisplayFormatter*) const {
  string.append(string_);
  return date;
}

void HBDateDisplayFormatterStringPart::appendMaximumWidthStringsToForDateRangeFromToWithFormatter(
    const Ref<NSMutableArray>& array, const Ref<NSDate>&, const Ref<NSDate>&, HBDateDisplayFormatter*) const {
  addStringToMaxStringsArray(string_, array);
}

QString HBDateDisplayFormatterStringPart::description() const {
  return QStringLiteral("<string '%1'>").arg(string_);
}
