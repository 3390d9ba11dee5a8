// NSNumber: a boxed boolean, signed or unsigned 64-bit integer or double.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <cstdint>

class HBXMLCoder;
class NSError;
class NSXMLElement;

// Immutable. Equality, hash and order are numeric across kinds (@YES == @1 == @1.0), as on
// the platform; a NaN equals only another NaN. Booleans and integers -1…255 are shared
// immortal instances.
class NSNumber : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSNumber, NSObject)
public:
  enum Kind : uint8_t { KindBool, KindInt64, KindUInt64, KindDouble };

  static Ref<NSNumber> numberWithBool(bool value);
  static Ref<NSNumber> numberWithLongLong(int64_t value);
  static Ref<NSNumber> numberWithInteger(int64_t value) { return numberWithLongLong(value); }
  static Ref<NSNumber> numberWithInt(int32_t value) { return numberWithLongLong(value); }
  static Ref<NSNumber> numberWithUnsignedLongLong(uint64_t value);
  static Ref<NSNumber> numberWithUnsignedInteger(uint64_t value) { return numberWithUnsignedLongLong(value); }
  static Ref<NSNumber> numberWithDouble(double value);
  static Ref<NSNumber> yes() { return numberWithBool(true); }
  static Ref<NSNumber> no() { return numberWithBool(false); }

  Kind kind() const { return kind_; }
  // The platform's type encoding: "c" (bool), "q", "Q", "d".
  const char* objCType() const;

  bool boolValue() const;
  int64_t longLongValue() const;
  int64_t integerValue() const { return longLongValue(); }
  int32_t intValue() const { return int32_t(longLongValue()); }
  uint64_t unsignedLongLongValue() const;
  uint64_t unsignedIntegerValue() const { return unsignedLongLongValue(); }
  double doubleValue() const;
  QString stringValue() const { return description(); }  // the description

  NSComparisonResult compareNumber(const NSNumber* other) const;
  bool isEqualToNumber(const NSNumber* other) const;

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  // "1", "0", "-3", "2.5" (booleans as 1 and 0); a double with at most 16 significant digits
  // ("%0.16g": 0.1 is "0.1"), so it may not read back to the same double.
  QString description() const override;
  NSComparisonResult compare(const Id& other) override;
  Id copyWithZone(void*) const override { return Id(const_cast<NSNumber*>(this)); }

  // MARK: NSNumber(HBExtensions)
  // Defined in HBFoundation/Extensions/NSNumber-HBExtensions.cpp.

  // "0" gives the integer 0; another text with a double value other than 0 gives that
  // double; a text reading as 0 gives a boolean when it starts with "y" or "t" (true) or
  // "n" or "f" (false), else nil. The error is never set.
  Ref<NSNumber> initWithStringRepresentationError(const QString& string, Ref<NSError>* error);
  // The description, except that a double is written in the shortest text that reads back to
  // the same double.
  QString stringRepresentation() const;
  // Exact equality unless one of the two is a double; then a relative difference of at
  // most 1e-7. false for nil or a non-number.
  bool isEqualFuzzy(const Id& other) override;
  Ref<NSNumber> numberAsBool() const;  // the receiver when it is a boolean
  bool isObjCTypeBool() const { return kind_ == KindBool; }
  int64_t hbintegerValue() const { return longLongValue(); }
  uint64_t hbunsignedIntegerValue() const { return unsignedLongLongValue(); }
  // An element named `name` (nil: "number") with "value" = "true"/"false" for booleans and
  // the string representation otherwise; reading gives booleans for "true"/"false" and otherwise the
  // double value of the text. A missing "value" attribute is an error of HBErrorDomain, 32.
  Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) const;
  Ref<NSNumber> initWithXMLElementCoderError(const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder,
                                             Ref<NSError>* error);

protected:
  NSNumber() = default;
  // For subclasses with a value of their own (decimal numbers): the double the plain
  // accessors, equality with other numbers and hashing use.
  void setApproximateDoubleValue(double value) {
    kind_ = KindDouble;
    value_.d = value;
  }

private:
  static Ref<NSNumber> make(Kind kind, uint64_t bits);
  Kind kind_ = KindInt64;
  union {
    bool b;
    int64_t i;
    uint64_t u;
    double d;
  } value_{};
};

namespace HB::detail {
// The shortest text that reads back to exactly `value` ("0.1", "1e+100", "-0", "nan", "inf",
// "-inf"): for stored text that is read again and whose format nothing else fixes.
QString roundTripDoubleText(double value);
}  // namespace HB::detail

namespace NS {
// Explicit boxing of scalars: NS::box(3), NS::box(2.5), NS::box(true).
inline Ref<NSNumber> number(bool v) { return NSNumber::numberWithBool(v); }
inline Ref<NSNumber> number(double v) { return NSNumber::numberWithDouble(v); }
}  // namespace NS
