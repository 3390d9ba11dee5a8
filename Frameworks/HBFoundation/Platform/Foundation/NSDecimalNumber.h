// NSDecimalNumber: a decimal number of 50 significant digits, for money amounts.
#pragma once

#include "HBFoundation/Platform/Foundation/NSNumber.h"

#include <boost/multiprecision/cpp_dec_float.hpp>

// Immutable. Arithmetic is decimal, so 0.1 + 0.2 is exactly 0.3. The not-a-number value is
// one shared instance; text that is no number reads as it. As an NSNumber it answers the
// nearest double, which equality with other numbers and hashing use; two decimal numbers
// compare exactly.
class NSDecimalNumber : public NSNumber {
  HB_OBJECT(NSDecimalNumber, NSNumber)
public:
  using Decimal = boost::multiprecision::cpp_dec_float_50;

  static Ref<NSDecimalNumber> decimalNumberWithDecimal(const Decimal& value);
  // "12.50", "-0.001", "1e3"; anything else (also "" and nil) is notANumber.
  static Ref<NSDecimalNumber> decimalNumberWithString(const QString& text);
  static Ref<NSDecimalNumber> notANumber();
  static Ref<NSDecimalNumber> zero() { return decimalNumberWithDecimal(Decimal(0)); }
  static Ref<NSDecimalNumber> one() { return decimalNumberWithDecimal(Decimal(1)); }

  const Decimal& decimalValue() const { return value_; }
  bool isNotANumber() const { return isNaN_; }

  // Plain rounding: halves away from zero. notANumber answers itself.
  Ref<NSDecimalNumber> decimalNumberByRoundingToScale(int scale) const;
  Ref<NSDecimalNumber> decimalNumberByAdding(const Ref<NSDecimalNumber>& other) const;
  Ref<NSDecimalNumber> decimalNumberByMultiplyingBy(const Ref<NSDecimalNumber>& other) const;

  bool isEqual(const NSObject* other) const override;
  QString description() const override;  // plain notation, no trailing zeros: "2.35", "NaN"
  NSComparisonResult compare(const Id& other) override;

  // MARK: NSDecimalNumber(HBExtensions)
  // Defined in HBFoundation/Extensions/NSDecimalNumber-HBExtensions.cpp. notANumber has no
  // fraction and answers itself.
  bool hasFraction() const;               // rounding to 0 places changes the value
  bool hasMoreThanCentsFraction() const;  // rounding to 2 places changes the value
  Ref<NSDecimalNumber> decimalNumberByRoundingToCents() const;  // the receiver when unchanged
  Ref<NSDecimalNumber> negatedDecimalNumber() const;

protected:
  NSDecimalNumber() = default;

private:
  Decimal value_;
  bool isNaN_ = false;
};
