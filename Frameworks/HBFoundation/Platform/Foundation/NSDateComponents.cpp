// NSDateComponents: the fields, their units, validity and equality.
#include "HBFoundation/Platform/Foundation/NSDateComponents.h"

#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <utility>

HB_IMPLEMENT_CLASS(NSDateComponents, NSObject) {
  b.property("year", &NSDateComponents::year, &NSDateComponents::setYear);
  b.property("month", &NSDateComponents::month, &NSDateComponents::setMonth);
  b.property("day", &NSDateComponents::day, &NSDateComponents::setDay);
}

namespace {

// Every numeric field with its unit, in the order descriptions list them.
constexpr std::pair<NSCalendarUnit, const char16_t*> kFields[] = {
    {NSCalendarUnitEra, u"era"},
    {NSCalendarUnitYear, u"year"},
    {NSCalendarUnitMonth, u"month"},
    {NSCalendarUnitDay, u"day"},
    {NSCalendarUnitHour, u"hour"},
    {NSCalendarUnitMinute, u"minute"},
    {NSCalendarUnitSecond, u"second"},
    {NSCalendarUnitNanosecond, u"nanosecond"},
    {NSCalendarUnitWeekday, u"weekday"},
    {NSCalendarUnitWeekdayOrdinal, u"weekdayOrdinal"},
    {NSCalendarUnitQuarter, u"quarter"},
    {NSCalendarUnitWeekOfMonth, u"weekOfMonth"},
    {NSCalendarUnitWeekOfYear, u"weekOfYear"},
    {NSCalendarUnitYearForWeekOfYear, u"yearForWeekOfYear"},
};

}  // namespace

int64_t NSDateComponents::valueForComponent(NSCalendarUnit unit) const {
  switch (unit) {
    case NSCalendarUnitEra: return era_;
    case NSCalendarUnitYear: return year_;
    case NSCalendarUnitMonth: return month_;
    case NSCalendarUnitDay: return day_;
    case NSCalendarUnitHour: return hour_;
    case NSCalendarUnitMinute: return minute_;
    case NSCalendarUnitSecond: return second_;
    case NSCalendarUnitNanosecond: return nanosecond_;
    case NSCalendarUnitWeekday: return weekday_;
    case NSCalendarUnitWeekdayOrdinal: return weekdayOrdinal_;
    case NSCalendarUnitQuarter: return quarter_;
    case NSCalendarUnitWeekOfMonth: return weekOfMonth_;
    case NSCalendarUnitWeekOfYear: return weekOfYear_;
    case NSCalendarUnitYearForWeekOfYear: return yearForWeekOfYear_;
    default: return NSDateComponentUndefined;
  }
}

void NSDateComponents::setValueForComponent(int64_t value, NSCalendarUnit unit) {
  switch (unit) {
    case NSCalendarUnitEra: era_ = value; break;
    case NSCalendarUnitYear: year_ = value; break;
    case NSCalendarUnitMonth: month_ = value; break;
    case NSCalendarUnitDay: day_ = value; break;
    case NSCalendarUnitHour: hour_ = value; break;
    case NSCalendarUnitMinute: minute_ = value; break;
    case NSCalendarUnitSecond: second_ = value; break;
    case NSCalendarUnitNanosecond: nanosecond_ = value; break;
    case NSCalendarUnitWeekday: weekday_ = value; break;
    case NSCalendarUnitWeekdayOrdinal: weekdayOrdinal_ = value; break;
    case NSCalendarUnitQuarter: quarter_ = value; break;
    case NSCalendarUnitWeekOfMonth: weekOfMonth_ = value; break;
    case NSCalendarUnitWeekOfYear: weekOfYear_ = value; break;
    case NSCalendarUnitYearForWeekOfYear: yearForWeekOfYear_ = value; break;
    default: break;
  }
}

Ref<NSDate> NSDateComponents::date() const {
  return calendar_ ? calendar_->dateFromComponents(const_cast<NSDateComponents*>(this)) : nullptr;
}

bool NSDateComponents::isValidDate() const { return isValidDateInCalendar(calendar_); }

bool NSDateComponents::isValidDateInCalendar(const Ref<NSCalendar>& calendar) const {
  if (!calendar) return false;
  if (nanosecond_ != NSDateComponentUndefined && (nanosecond_ < 0 || nanosecond_ >= 1000000000)) return false;
  // Lenient composition carries 30 February over into March; reading the fields back from
  // the date tells whether that happened.
  const Ref<NSDate> composed = calendar->dateFromComponents(const_cast<NSDateComponents*>(this));
  if (!composed) return false;
  Ref<NSCalendar> reader = calendar;
  if (timeZone_) {
    reader = calendar->copy().as<NSCalendar>();
    reader->setTimeZone(timeZone_);
  }
  NSCalendarUnit units = NSCalendarUnit(0);
  for (const auto& [unit, name] : kFields) {
    if (unit != NSCalendarUnitNanosecond && unit != NSCalendarUnitQuarter &&
        valueForComponent(unit) != NSDateComponentUndefined) {
      units = units | unit;
    }
  }
  const Ref<NSDateComponents> back = reader->componentsFromDate(units, composed);
  if (!back) return false;
  for (const auto& [unit, name] : kFields) {
    if (!(units & unit)) continue;
    if (back->valueForComponent(unit) != valueForComponent(unit)) return false;
  }
  return true;
}

bool NSDateComponents::isEqual(const NSObject* other) const {
  if (other == this) return true;
  const auto* c = dynamic_cast<const NSDateComponents*>(other);
  if (!c) return false;
  for (const auto& [unit, name] : kFields) {
    if (c->valueForComponent(unit) != valueForComponent(unit)) return false;
  }
  return c->leapMonth_ == leapMonth_ && NS::isEqual(c->calendar_, calendar_) && NS::isEqual(c->timeZone_, timeZone_);
}

uint64_t NSDateComponents::hash() const {
  uint64_t hash = 17;
  for (const auto& [unit, name] : kFields) hash = hash * 37 + uint64_t(valueForComponent(unit));
  return hash;
}

QString NSDateComponents::description() const {
  QString text = u"<NSDateComponents>"_qs;
  if (calendar_) text += u" calendar: "_qs + calendar_->calendarIdentifier();
  if (timeZone_) text += u" timeZone: "_qs + timeZone_->name();
  for (const auto& [unit, name] : kFields) {
    const int64_t value = valueForComponent(unit);
    if (value != NSDateComponentUndefined) text += NS::stringWithFormat(u" %@: %ld"_qs, QString::fromUtf16(name), long(value));
  }
  if (isLeapMonthSet()) text += isLeapMonth() ? u" isLeapMonth: 1"_qs : u" isLeapMonth: 0"_qs;
  return text;
}

Id NSDateComponents::copyWithZone(void*) const {
  Ref<NSDateComponents> copy = alloc()->init();
  copy->calendar_ = calendar_;
  copy->timeZone_ = timeZone_;
  for (const auto& [unit, name] : kFields) copy->setValueForComponent(valueForComponent(unit), unit);
  copy->leapMonth_ = leapMonth_;
  return copy;
}
