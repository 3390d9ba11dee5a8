// HBISOTimeFormatter: hours, minutes and seconds of a time of day.
#include "HBFoundation/ValueTypes/HBISOTimeFormatter.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QRegularExpression>

#include <cmath>

HB_IMPLEMENT_CLASS(HBISOTimeFormatter, NSFormatter) {}

namespace {

constexpr double kSecondsPerDay = 86400;

const QRegularExpression& timeExpression() {
  // Not anchored: text around the time is ignored.
  static const QRegularExpression expression(
      QStringLiteral(R"(([0-9]{1,2})(?::([0-9]{2})(?::([0-9]{2})(\.[0-9]+)?)?))"));
  return expression;
}

}  // namespace

Ref<HBISOTimeFormatter> HBISOTimeFormatter::init() { return super::init() ? this : nullptr; }

QString HBISOTimeFormatter::stringFromTime(const Ref<NSNumber>& time) {
  if (!time) return QString();
  const double t = time->doubleValue();
  if (!(t >= 0 && t <= kSecondsPerDay)) {
    NSException::raiseFormat(NSInvalidArgumentException,
                             u"HBISOTimeFormatter can not format %@. Lies outside of time range 0<=time<=24."_qs, time);
  }
  const int hours = int(t / 3600);
  const int minutes = int((t - 3600.0 * hours) / 60);
  const double seconds = t - 3600.0 * hours - 60.0 * minutes;
  return NS::stringWithFormat(u"%02d:%02d:%02g"_qs, hours, minutes, seconds);
}

QString HBISOTimeFormatter::stringForObjectValue(const Id& value) {
  if (value && !value.as<NSNumber>()) {
    NSException::raiseFormat(NSInvalidArgumentException, u"HBISOTimeFormatter can not format a %@."_qs,
                             value->className());
  }
  return stringFromTime(value.as<NSNumber>());
}

bool HBISOTimeFormatter::getObjectValueForStringErrorDescription(Id* value, const QString& string,
                                                                 QString* errorDescription) {
  if (string.isNull()) {
    if (value) *value = nullptr;
    return true;
  }
  const QRegularExpressionMatch match = timeExpression().match(string);
  if (match.hasMatch()) {
    const int hour = match.captured(1).toInt();
    const int minute = match.hasCaptured(2) ? match.captured(2).toInt() : 0;
    const int second = match.hasCaptured(3) ? match.captured(3).toInt() : 0;
    const double fraction = match.hasCaptured(4) ? match.captured(4).toDouble() : 0;
    const double total = 3600.0 * hour + 60.0 * minute + second + fraction;
    if (hour <= 24 && minute <= 59 && second <= 59 && total <= kSecondsPerDay) {
      if (value) *value = NSNumber::numberWithDouble(total);
      return true;
    }
  }
  if (errorDescription) *errorDescription = NS::stringWithFormat(u"Invalid ISO time string: %@"_qs, string);
  return false;
}

Ref<NSNumber> HBISOTimeFormatter::timeFromString(const QString& string) {
  Id value;
  if (!getObjectValueForStringErrorDescription(&value, string, nullptr)) return nullptr;
  return value.as<NSNumber>();
}
