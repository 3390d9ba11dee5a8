// HBDateDisplayFormatterPart: the base's answers and the maximum-width array's first string.
#include "HBFoundation/ValueTypes/HBDateDisplayFormatterPart.h"

#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDateDisplayFormatterPart, NSObject) {}

void HBDateDisplayFormatterPart::addStringToMaxStringsArray(const QString& string,
                                                            const Ref<NSMutableArray>& array) {
  if (!array || string.isEmpty()) return;
  if (array->count() == 0) {
    array->addObject(NSMutableString::stringWithString(string));
    return;
  }
  const Id first = array->objectAtIndex(0);
  if (const Ref<NSMutableString> mutableFirst = first.as<NSMutableString>()) {
    mutableFirst->appendString(string);
    return;
  }
  // An array built elsewhere may start with an immutable string: replace it by a mutable one.
  const Ref<NSString> immutableFirst = first.as<NSString>();
  array->replaceObjectAtIndexWithObject(
      0, NSMutableString::stringWithString((immutableFirst ? immutableFirst->string() : QString()) + string));
}

Ref<NSDate> HBDateDisplayFormatterPart::appendStringForDateToStringWithFormatter(
    const Ref<NSDate>& date, QString&, HBDateDisplayFormatter*) const {
  return date;
}

void HBDateDisplayFormatterPart::appendMaximumWidthStringsToForDateRangeFromToWithFormatter(
    const Ref<NSMutableArray>&, const Ref<NSDate>&, const Ref<NSDate>&, HBDateDisplayFormatter*) const {}
