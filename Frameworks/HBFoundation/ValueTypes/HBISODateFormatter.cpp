// HBISODateFormatter: writing by the style table and reading with one compiled expression,
// both through the formatter's calendar.
#include "HBFoundation/ValueTypes/HBISODateFormatter.h"

#include "HBFoundation/Platform/Foundation/NSCalendar.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDateComponents.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSNumberFormatter.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <mutex>

HB_IMPLEMENT_CLASS(HBISODateFormatter, NSFormatter) {}

namespace {

constexpr double kNanosecondsPerSecond = 1e9;
// The largest fraction the fraction formatter writes without rounding it up to a whole second.
constexpr double kLargestWrittenFraction = 0.99999999;

const QRegularExpression& dateExpression() {
  // Anchored at both ends of the whole text (a final line break is trailing text too).
  static const QRegularExpression expression(QRegularExpression::anchoredPattern(QStringLiteral(
      R"(([0-9]{1,4})-([0-9]{1,2})-([0-9]{1,2})(?:[tT\s]\s*([0-9]{1,2})(?::([0-9]{2})(?::([0-9]{2})(\.[0-9]+)?)?)?)?)")));
  return expression;
}

// A number formatter belongs to one thread; the shared one is used under this lock.
std::mutex& fractionFormatterMutex() {
  static std::mutex* const mutex = new std::mutex;
  return *mutex;
}

}  // namespace

Ref<NSNumberFormatter> HBISODateFormatter::fractionFormatter() {
  static NSNumberFormatter* const shared = [] {
    Ref<NSNumberFormatter> made = NSNumberFormatter::alloc()->init();
    made->setLocaleIdentifier(u"en-US"_qs);
    made->setMinimumIntegerDigits(0);
    made->setMaximumIntegerDigits(0);
    made->setMinimumFractionDigits(1);
    made->setMaximumFractionDigits(8);
    made->setDecimalSeparator(u"."_qs);
    made->setAlwaysShowsDecimalSeparator(true);
    made->retain();  // kept for the process
    return made.get();
  }();
  return shared;
}

Ref<HBISODateFormatter> HBISODateFormatter::init() { return super::init() ? this : nullptr; }

HBISODateFormatter::HBISODateFormatter() = default;
HBISODateFormatter::~HBISODateFormatter() = default;

Ref<NSCalendar> HBISODateFormatter::calendar() {
  if (!calendar_) calendar_ = NSCalendar::currentCalendar();
  return calendar_;
}

void HBISODateFormatter::setCalendar(const Ref<NSCalendar>& calendar) { calendar_ = calendar; }

QString HBISODateFormatter::stringFromDate(const Ref<NSDate>& date) {
  if (!date) return u""_qs;
  const NSCalendarUnit units = NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay | NSCalendarUnitHour |
                               NSCalendarUnitMinute | NSCalendarUnitSecond | NSCalendarUnitNanosecond;
  const Ref<NSDateComponents> c = calendar()->componentsFromDate(units, date);
  if (!c) return u""_qs;  // beyond the calendar's range (infinite, not a number)
  if (style_ == HBISODateFormatterStyleDate) {
    return NS::stringWithFormat(u"%.4li-%.2li-%.2li"_qs, long(c->year()), long(c->month()), long(c->day()));
  }
  QString text = NS::stringWithFormat(u"%.04li-%.02li-%.02liT%.02li:%.02li:%.02li"_qs, long(c->year()),
                                      long(c->month()), long(c->day()), long(c->hour()), long(c->minute()),
                                      long(c->second()));
  if (style_ == HBISODateFormatterStyleDateTimeWithFraction && c->nanosecond() > 0) {
    // Rounding to eight digits must not turn the last instants of a second into ".0".
    const double fraction = std::min(double(c->nanosecond()) / kNanosecondsPerSecond, kLargestWrittenFraction);
    std::lock_guard lock(fractionFormatterMutex());
    text += fractionFormatter()->stringFromNumber(NSNumber::numberWithDouble(fraction));
  }
  return text;
}

QString HBISODateFormatter::stringForObjectValue(const Id& value) {
  if (value && !value.as<NSDate>()) {
    NSException::raiseFormat(NSInvalidArgumentException, u"HBISODateFormatter can not format a %@."_qs,
                             value->className());
  }
  return stringFromDate(value.as<NSDate>());
}

bool HBISODateFormatter::getObjectValueForStringErrorDescription(Id* value, const QString& string,
                                                                 QString* errorDescription) {
  if (string.isEmpty()) {
    if (value) *value = nullptr;
    return true;
  }
  const auto fail = [&] {
    if (errorDescription) *errorDescription = NS::stringWithFormat(u"Invalid ISO date string: %@"_qs, string);
    return false;
  };
  const QRegularExpressionMatch match = dateExpression().match(string);
  if (!match.hasMatch()) return fail();
  const Ref<NSDateComponents> components = NSDateComponents::alloc()->init();
  components->setYear(match.captured(1).toInt());
  components->setMonth(match.captured(2).toInt());
  components->setDay(match.captured(3).toInt());
  // Each time field counts only when the one before it is there.
  if (style_ != HBISODateFormatterStyleDate && match.hasCaptured(4)) {
    components->setHour(match.captured(4).toInt());
    if (match.hasCaptured(5)) {
      components->setMinute(match.captured(5).toInt());
      if (match.hasCaptured(6)) {
        components->setSecond(match.captured(6).toInt());
        if (match.hasCaptured(7)) {
          components->setNanosecond(int64_t(std::trunc(match.captured(7).toDouble() * kNanosecondsPerSecond)));
        }
      }
    }
  }
  const Ref<NSDate> date = calendar()->dateFromComponents(components);
  if (!date) return fail();
  if (value) *value = resolvedDateFromDate(date);
  return true;
}

Ref<NSDate> HBISODateFormatter::dateFromString(const QString& string) {
  Id value;
  if (!getObjectValueForStringErrorDescription(&value, string, nullptr)) return nullptr;
  return value.as<NSDate>();
}

Ref<NSDate> HBISODateFormatter::resolvedDateFromDate(const Ref<NSDate>& date) {
  NSClass* cls = dateClass_ ? dateClass_ : NSDate::classObject();
  if (!date || date->isKindOfClass(cls)) return date;
  const Ref<NSDate> resolved = cls->createInstance().as<NSDate>();
  HBAssert(resolved, "The date class %@ makes no dates", Id(cls));
  return resolved->initWithTimeIntervalSinceReferenceDate(date->timeIntervalSinceReferenceDate());
}
