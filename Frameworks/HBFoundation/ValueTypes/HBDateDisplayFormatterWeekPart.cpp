// HBDateDisplayFormatterWeekPart: calendar weeks in labels.
#include "HBFoundation/ValueTypes/HBDateDisplayFormatterWeekPart.h"

#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDateComponents.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBDateDisplayFormatter.h"
#include "HBFoundation/ValueTypes/HBLocality.h"

HB_IMPLEMENT_CLASS(HBDateDisplayFormatterWeekPart, HBDateDisplayFormatterPart) {}

Ref<HBDateDisplayFormatterWeekPart> HBDateDisplayFormatterWeekPart::initWithDisplayWeekDateAdjustment(
    bool displayWeek, int32_t dateAdjustment) {
  if (!super::init()) return nullptr;
  displayWeek_ = displayWeek;
  dateAdjustment_ = dateAdjustment;
  return this;
}

Ref<NSDate> HBDateDisplayFormatterWeekPart::appendStringForDateToStringWithFormatter(
    const Ref<NSDate>& date, QString& string, HBDateDisplayFormatter* formatter) const {
  if (!date || !formatter || (!displayWeek_ && dateAdjustment_ == 0)) return date;
  const Ref<NSCalendar> calendar = formatter->locality() ? formatter->locality()->calendar() : nullptr;
  const Ref<NSDateComponents> week = calendar ? calendar->calendarWeekComponentsFromDate(date) : nullptr;
  if (!week) return date;
  if (displayWeek_) string.append(NS::stringWithFormat(u"%ld"_qs, week->weekOfYear()));
  if (dateAdjustment_ == 0) return date;
  Ref<NSDate> adjusted;
  if (dateAdjustment_ == 2 && week->weekOfYear() == 1) {
    const Ref<NSDateComponents> newYear = NSDateComponents::alloc()->init();
    newYear->setYear(week->yearForWeekOfYear());
    newYear->setMonth(1);
    newYear->setDay(1);
    adjusted = calendar->dateFromComponents(newYear);
  } else {
    adjusted = calendar->startOfCalendarWeek(week);
  }
  return adjusted ? adjusted : date;
}

void HBDateDisplayFormatterWeekPart::appendMaximumWidthStringsToForDateRangeFromToWithFormatter(
    const Ref<NSMutableArray>& array, const Ref<NSDate>&, const Ref<NSDate>&, HBDateDisplayFormatter*) const {
  if (displayWeek_) addStringToMaxStringsArray(u"88"_qs, array);
}

QString HBDateDisplayFormatterWeekPart::description() const {
  return QStringLiteral("<week %1 %2>").arg(displayWeek_ ? u"shown"_qs : u"hidden"_qs).arg(dateAdjustment_);
}
