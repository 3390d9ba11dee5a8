// NSByteCountFormatter: unit choice, adaptive digits and the texts around the number.
#include "HBFoundation/Platform/Foundation/NSByteCountFormatter.h"

#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSNumberFormatter.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <cmath>

HB_IMPLEMENT_CLASS(NSByteCountFormatter, NSFormatter) {}

namespace {

constexpr int kUnitCount = 9;  // bytes, KB, MB, GB, TB, PB, EB, ZB, YB
const char16_t* const kUnitNames[kUnitCount] = {u"bytes", u"KB", u"MB", u"GB", u"TB", u"PB", u"EB", u"ZB", u"YB"};

bool isAllowed(NSByteCountFormatterUnits units, int unit) {
  if (units == NSByteCountFormatterUseDefault) return true;
  if (unit == kUnitCount - 1) return (units & NSByteCountFormatterUseYBOrHigher) != 0;
  return (uint64_t(units) & (uint64_t(1) << unit)) != 0;
}

// Adaptive: none for bytes and KB, 1 for MB, 2 beyond. Otherwise three significant digits,
// never fewer than the whole digits.
int fractionDigitsFor(int unit, double magnitude, bool adaptive) {
  if (unit == 0) return 0;
  if (adaptive) return unit == 1 ? 0 : unit == 2 ? 1 : 2;
  int wholeDigits = 1;
  for (double rest = magnitude; rest >= 10 && wholeDigits < 3; rest /= 10) ++wholeDigits;
  return 3 - wholeDigits;
}

double roundedTo(double value, int digits) {
  const double scale = std::pow(10.0, digits);
  return std::round(value * scale) / scale;
}

}  // namespace

Ref<NSByteCountFormatter> NSByteCountFormatter::init() {
  if (!super::init()) return nullptr;
  return this;
}

QString NSByteCountFormatter::stringFromByteCountCountStyle(int64_t byteCount, NSByteCountFormatterCountStyle countStyle) {
  const Ref<NSByteCountFormatter> formatter = NSByteCountFormatter::alloc()->init();
  formatter->setCountStyle(countStyle);
  return formatter->stringFromByteCount(byteCount);
}

void NSByteCountFormatter::setLocaleIdentifier(const QString& identifier) {
  localeIdentifier_ = identifier;
  for (Ref<NSNumberFormatter>& formatter : numberFormatters_) formatter = nullptr;
}

NSNumberFormatter& NSByteCountFormatter::numberFormatter(int fractionDigits, bool padsFractionDigits) {
  Ref<NSNumberFormatter>& formatter = numberFormatters_[fractionDigits * 2 + (padsFractionDigits ? 1 : 0)];
  if (!formatter) {
    formatter = NSNumberFormatter::alloc()->init();
    formatter->setNumberStyle(NSNumberFormatterDecimalStyle);
    formatter->setLocaleIdentifier(localeIdentifier_);
    formatter->setMaximumFractionDigits(uint64_t(fractionDigits));
    formatter->setMinimumFractionDigits(padsFractionDigits ? uint64_t(fractionDigits) : 0);
  }
  return *formatter;
}

QString NSByteCountFormatter::stringFromByteCount(int64_t byteCount) {
  const bool binary =
      countStyle_ == NSByteCountFormatterCountStyleMemory || countStyle_ == NSByteCountFormatterCountStyleBinary;
  const double base = binary ? 1024 : 1000;
  int smallest = 0;
  while (smallest < kUnitCount - 1 && !isAllowed(allowedUnits_, smallest)) ++smallest;

  if (byteCount == 0) {
    // Zero reads best in KB ("Zero KB") whenever that unit may be used.
    const int unit = isAllowed(allowedUnits_, 1) ? 1 : smallest;
    const bool words = allowsNonnumericFormatting_;
    QString count = words ? (formattingContext_ == NSFormattingContextMiddleOfSentence ? u"zero"_qs : u"Zero"_qs)
                          : numberFormatter(0, false).stringFromNumber(NSNumber::numberWithInt(0));
    if (!includesCount_) return includesUnit_ ? QString::fromUtf16(kUnitNames[unit]) : u""_qs;
    return includesUnit_ ? count + u' ' + QString::fromUtf16(kUnitNames[unit]) : count;
  }

  const double magnitude = std::abs(double(byteCount));
  int unit = smallest;
  for (int candidate = smallest; candidate < kUnitCount; ++candidate) {
    if (isAllowed(allowedUnits_, candidate) && magnitude >= std::pow(base, candidate)) unit = candidate;
  }
  // A count that rounds up to a whole next unit ("1,000 KB") is written in that unit.
  for (int next = unit + 1; next < kUnitCount; ++next) {
    if (!isAllowed(allowedUnits_, next)) continue;
    const double value = magnitude / std::pow(base, unit);
    if (roundedTo(value, fractionDigitsFor(unit, value, adaptive_)) < base) break;
    unit = next;
  }
  const double value = double(byteCount) / std::pow(base, unit);
  const int digits = fractionDigitsFor(unit, std::abs(value), adaptive_);
  const QString count = numberFormatter(digits, zeroPadsFractionDigits_).stringFromNumber(
      unit == 0 ? NSNumber::numberWithLongLong(byteCount) : NSNumber::numberWithDouble(value));
  const QString unitName = unit == 0 && magnitude == 1 ? u"byte"_qs : QString::fromUtf16(kUnitNames[unit]);

  QString text;
  if (includesCount_ && includesUnit_) text = count + u' ' + unitName;
  else if (includesCount_) text = count;
  else if (includesUnit_) text = unitName;
  else text = u""_qs;
  if (includesActualByteCount_ && unit != 0) {
    const QString bytes = numberFormatter(0, false).stringFromNumber(NSNumber::numberWithLongLong(byteCount));
    text += (text.isEmpty() ? u"("_qs : u" ("_qs) + bytes + (magnitude == 1 ? u" byte)"_qs : u" bytes)"_qs);
  }
  return text;
}

QString NSByteCountFormatter::stringForObjectValue(const Id& value) {
  const Ref<NSNumber> number = value.as<NSNumber>();
  return number ? stringFromByteCount(number->longLongValue()) : QString();
}

bool NSByteCountFormatter::getObjectValueForStringErrorDescription(Id*, const QString&, QString* errorDescription) {
  if (errorDescription) *errorDescription = u"Byte counts are written, not read: the text was not parsed"_qs;
  return false;
}
