// NSDecimalNumber: parsing, rounding, arithmetic and comparison over Boost.Multiprecision.
#include "HBFoundation/Platform/Foundation/NSDecimalNumber.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QRegularExpression>

#include <iomanip>
#include <limits>
#include <sstream>

HB_IMPLEMENT_CLASS(NSDecimalNumber, NSNumber) {}

Ref<NSDecimalNumber> NSDecimalNumber::decimalNumberWithDecimal(const Decimal& value) {
  Ref<NSDecimalNumber> n = alloc();
  n->value_ = value;
  n->setApproximateDoubleValue(value.convert_to<double>());
  return n;
}

Ref<NSDecimalNumber> NSDecimalNumber::notANumber() {
  static NSDecimalNumber* const nan = [] {
    Ref<NSDecimalNumber> n = alloc();
    n->isNaN_ = true;
    n->setApproximateDoubleValue(std::numeric_limits<double>::quiet_NaN());
    return n.detach();  // immortal
  }();
  return nan;
}

Ref<NSDecimalNumber> NSDecimalNumber::decimalNumberWithString(const QString& text) {
  // Checked first: Boost's reader accepts forms ("inf", "nan", leading spaces) that are no
  // decimal number of ours, and raises on others.
  static const QRegularExpression kNumber(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d{1,4})?$"));
  if (text.isEmpty() || !kNumber.match(text).hasMatch()) return notANumber();
  return decimalNumberWithDecimal(Decimal(text.toStdString()));
}

Ref<NSDecimalNumber> NSDecimalNumber::decimalNumberByRoundingToScale(int scale) const {
  if (isNaN_) return Ref<NSDecimalNumber>(const_cast<NSDecimalNumber*>(this));
  const Decimal factor = boost::multiprecision::pow(Decimal(10), scale);
  Decimal scaled = value_ * factor;
  // Halves away from zero: round the magnitude, then put the sign back.
  Decimal rounded = boost::multiprecision::floor(boost::multiprecision::abs(scaled) + Decimal(0.5));
  if (scaled < 0) rounded = -rounded;
  return decimalNumberWithDecimal(rounded / factor);
}

Ref<NSDecimalNumber> NSDecimalNumber::decimalNumberByAdding(const Ref<NSDecimalNumber>& other) const {
  if (isNaN_ || !other || other->isNaN_) return notANumber();
  return decimalNumberWithDecimal(value_ + other->value_);
}

Ref<NSDecimalNumber> NSDecimalNumber::decimalNumberByMultiplyingBy(const Ref<NSDecimalNumber>& other) const {
  if (isNaN_ || !other || other->isNaN_) return notANumber();
  return decimalNumberWithDecimal(value_ * other->value_);
}

bool NSDecimalNumber::isEqual(const NSObject* other) const {
  if (other == this) return true;
  if (auto* d = dynamic_cast<const NSDecimalNumber*>(other)) {
    return isNaN_ ? d->isNaN_ : (!d->isNaN_ && d->value_ == value_);
  }
  return NSNumber::isEqual(other);
}

QString NSDecimalNumber::description() const {
  if (isNaN_) return QStringLiteral("NaN");
  std::ostringstream out;
  out << std::fixed << std::setprecision(30) << value_;
  QString text = QString::fromStdString(out.str());
  if (text.contains(u'.')) {
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
  }
  if (text == QStringLiteral("-0")) text = QStringLiteral("0");
  return text;
}

NSComparisonResult NSDecimalNumber::compare(const Id& other) {
  auto* d = dynamic_cast<const NSDecimalNumber*>(other.get());
  if (!d || isNaN_ || d->isNaN_) return NSNumber::compare(other);
  return value_ < d->value_ ? NSOrderedAscending : value_ > d->value_ ? NSOrderedDescending : NSOrderedSame;
}
