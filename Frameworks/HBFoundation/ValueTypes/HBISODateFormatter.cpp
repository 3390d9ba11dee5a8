// HBISODateFormatter: writing by the style table, reading with one compiled expression, and
// the calendar arithmetic through ICU.
#include "HBFoundation/ValueTypes/HBISODateFormatter.h"

#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QRegularExpression>

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <cmath>
#include <cstdio>

HB_IMPLEMENT_CLASS(HBISODateFormatter, NSFormatter) {}

struct HBISODateFormatter::Calendar {
  std::unique_ptr<icu::Calendar> calendar;
};

namespace {

constexpr double kMillisecondsPerSecond = 1000.0;

const QRegularExpression& dateExpression() {
  // Anchored at both ends of the whole text (a final line break is trailing text too).
  static const QRegularExpression expression(QRegularExpression::anchoredPattern(QStringLiteral(
      R"(([0-9]{1,4})-([0-9]{1,2})-([0-9]{1,2})(?:[tT\s]\s*([0-9]{1,2})(?::([0-9]{2})(?::([0-9]{2})(\.[0-9]+)?)?)?)?)")));
  return expression;
}

}  // namespace

Ref<HBISODateFormatter> HBISODateFormatter::init() { return super::init() ? this : nullptr; }

HBISODateFormatter::HBISODateFormatter() = default;
HBISODateFormatter::~HBISODateFormatter() = default;

QString HBISODateFormatter::timeZoneIdentifier() const {
  if (!timeZoneIdentifier_.isNull()) return timeZoneIdentifier_;
  icu::UnicodeString id;
  std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault())->getID(id);
  return QString(reinterpret_cast<const QChar*>(id.getBuffer()), id.length());
}

void HBISODateFormatter::setTimeZoneIdentifier(const QString& identifier) {
  timeZoneIdentifier_ = identifier;
  calendar_.reset();
}

HBISODateFormatter::Calendar& HBISODateFormatter::calendar() {
  if (calendar_) return *calendar_;
  std::unique_ptr<icu::TimeZone> zone(
      timeZoneIdentifier_.isNull()
          ? icu::TimeZone::createDefault()
          : icu::TimeZone::createTimeZone(icu::UnicodeString(reinterpret_cast<const UChar*>(timeZoneIdentifier_.utf16()),
                                                             int32_t(timeZoneIdentifier_.size()))));
  UErrorCode status = U_ZERO_ERROR;
  auto gregorian = std::make_unique<icu::GregorianCalendar>(zone.release(), status);
  HBAssert(U_SUCCESS(status), "ICU cannot make a Gregorian calendar (%@)", QString::fromLatin1(u_errorName(status)));
  gregorian->setLenient(true);
  calendar_ = std::make_unique<Calendar>();
  calendar_->calendar = std::move(gregorian);
  return *calendar_;
}

QString HBISODateFormatter::fractionText(double fraction) {
  // Eight digits at most; a fraction that would round up to a whole second keeps its digits.
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.8f", fraction);
  QString text = QString::fromLatin1(buffer);
  if (!text.startsWith(u"0.")) text = u"0.99999999"_qs;
  while (text.endsWith(u'0')) text.chop(1);
  if (text.endsWith(u'.')) text.append(u'0');
  return text.mid(1);
}

QString HBISODateFormatter::stringFromDate(const Ref<NSDate>& date) {
  if (!date) return u""_qs;
  const double interval = date->timeIntervalSinceReferenceDate();
  const double wholeSeconds = std::floor(interval);
  icu::Calendar& cal = *calendar().calendar;
  UErrorCode status = U_ZERO_ERROR;
  cal.setTime((wholeSeconds + NSTimeIntervalSince1970) * kMillisecondsPerSecond, status);
  const auto field = [&](UCalendarDateFields f) { return long(cal.get(f, status)); };
  const long year = field(UCAL_YEAR), month = field(UCAL_MONTH) + 1, day = field(UCAL_DATE);
  const long hour = field(UCAL_HOUR_OF_DAY), minute = field(UCAL_MINUTE), second = field(UCAL_SECOND);
  if (U_FAILURE(status)) return u""_qs;  // a date beyond the calendar's range (infinite, NaN)
  if (style_ == HBISODateFormatterStyleDate) return NS::stringWithFormat(u"%.4li-%.2li-%.2li"_qs, year, month, day);
  QString text = NS::stringWithFormat(u"%.04li-%.02li-%.02liT%.02li:%.02li:%.02li"_qs, year, month, day, hour, minute,
                                      second);
  if (style_ == HBISODateFormatterStyleDateTimeWithFraction) {
    const double nanoseconds = std::floor((interval - wholeSeconds) * 1e9);
    if (nanoseconds > 0) text += fractionText(nanoseconds / 1e9);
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
  const QRegularExpressionMatch match = dateExpression().match(string);
  if (!match.hasMatch()) {
    if (errorDescription) *errorDescription = NS::stringWithFormat(u"Invalid ISO date string: %@"_qs, string);
    return false;
  }
  icu::Calendar& cal = *calendar().calendar;
  cal.clear();
  cal.set(UCAL_ERA, icu::GregorianCalendar::AD);
  cal.set(UCAL_YEAR, match.captured(1).toInt());
  cal.set(UCAL_MONTH, match.captured(2).toInt() - 1);
  cal.set(UCAL_DATE, match.captured(3).toInt());
  double fraction = 0;
  // Each time field counts only when the one before it is there.
  if (style_ != HBISODateFormatterStyleDate && match.hasCaptured(4)) {
    cal.set(UCAL_HOUR_OF_DAY, match.captured(4).toInt());
    if (match.hasCaptured(5)) {
      cal.set(UCAL_MINUTE, match.captured(5).toInt());
      if (match.hasCaptured(6)) {
        cal.set(UCAL_SECOND, match.captured(6).toInt());
        if (match.hasCaptured(7)) fraction = std::trunc(match.captured(7).toDouble() * 1e9) / 1e9;
      }
    }
  }
  UErrorCode status = U_ZERO_ERROR;
  const UDate milliseconds = cal.getTime(status);
  if (U_FAILURE(status)) {
    if (errorDescription) *errorDescription = NS::stringWithFormat(u"Invalid ISO date string: %@"_qs, string);
    return false;
  }
  const Ref<NSDate> date =
      NSDate::dateWithTimeIntervalSinceReferenceDate(milliseconds / kMillisecondsPerSecond - NSTimeIntervalSince1970 + fraction);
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
