// HBByteCountFormatter: the three ranges of units.
#include "HBFoundation/ValueTypes/HBByteCountFormatter.h"

#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <cmath>
#include <cstdint>

HB_IMPLEMENT_CLASS(HBByteCountFormatter, NSFormatter) {}

namespace {
// The whole part of x; counts beyond the integer range (only negative ones get here) are held
// at its end instead of overflowing.
long long wholePart(double x) {
  if (x <= double(INT64_MIN)) return INT64_MIN;
  return static_cast<long long>(std::trunc(x));
}
}  // namespace

QString HBByteCountFormatter::stringForObjectValue(const Id& value) {
  const Ref<NSNumber> number = value.as<NSNumber>();
  if (!number) return QString();
  const double bytes = number->doubleValue();
  if (!std::isfinite(bytes)) return QString();
  // asprintf is locale-independent: the decimal point is always ".".
  if (bytes < 1000) return QString::asprintf("%lld Bytes", wholePart(bytes));
  if (bytes < 1000000) return QString::asprintf("%lld kB", wholePart(bytes / 1000));
  return QString::asprintf("%2.1f MB", bytes / 1000000);
}

bool HBByteCountFormatter::getObjectValueForStringErrorDescription(Id*, const QString&, QString* errorDescription) {
  if (errorDescription) *errorDescription = u"Byte counts are written, not read: the text was not parsed"_qs;
  return false;
}
