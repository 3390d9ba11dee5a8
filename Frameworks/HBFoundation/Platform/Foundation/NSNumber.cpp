// NSNumber: storage, shared small instances and numeric comparison across kinds.
#include "HBFoundation/Platform/Foundation/NSNumber.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSMethodEntries.h"

#include <QHash>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

// The platform's public methods, reached by key-value coding ("duration.intValue"),
// predicates, sort descriptors and respondsToSelector.
HB_IMPLEMENT_CLASS(NSNumber, NSObject) {
  using HB::detail::readerEntry;
  HB::detail::addMethods(b, {
      HB_METHOD_ENTRY("boolValue", NSNumber, boolValue),
      {HB_SEL("charValue"), readerEntry<NSNumber>([](const NSNumber& n) { return int8_t(n.longLongValue()); })},
      {HB_SEL("unsignedCharValue"), readerEntry<NSNumber>([](const NSNumber& n) { return uint8_t(n.longLongValue()); })},
      {HB_SEL("shortValue"), readerEntry<NSNumber>([](const NSNumber& n) { return int16_t(n.longLongValue()); })},
      {HB_SEL("unsignedShortValue"), readerEntry<NSNumber>([](const NSNumber& n) { return uint16_t(n.longLongValue()); })},
      HB_METHOD_ENTRY("intValue", NSNumber, intValue),
      {HB_SEL("unsignedIntValue"), readerEntry<NSNumber>([](const NSNumber& n) { return uint32_t(n.unsignedLongLongValue()); })},
      HB_METHOD_ENTRY("integerValue", NSNumber, integerValue),
      HB_METHOD_ENTRY("unsignedIntegerValue", NSNumber, unsignedIntegerValue),
      {HB_SEL("longValue"), readerEntry<NSNumber>([](const NSNumber& n) { return n.longLongValue(); })},
      {HB_SEL("unsignedLongValue"), readerEntry<NSNumber>([](const NSNumber& n) { return n.unsignedLongLongValue(); })},
      HB_METHOD_ENTRY("longLongValue", NSNumber, longLongValue),
      HB_METHOD_ENTRY("unsignedLongLongValue", NSNumber, unsignedLongLongValue),
      {HB_SEL("floatValue"), readerEntry<NSNumber>([](const NSNumber& n) { return double(float(n.doubleValue())); })},
      HB_METHOD_ENTRY("doubleValue", NSNumber, doubleValue),
      HB_METHOD_ENTRY("stringValue", NSNumber, stringValue),
      {HB_SEL("compare:"), HB::detail::compareEntry()},
      {HB_SEL("isEqualToNumber:"), HB::detail::unaryEntry<NSNumber, Ref<NSNumber>>(
                                       [](const NSNumber& n, const Ref<NSNumber>& other) { return n.isEqualToNumber(other.get()); })},
  });
}

namespace {

constexpr int64_t kSharedMin = -1, kSharedMax = 255;

// A number as an exact comparable: integers stay integers; doubles compare by value.
// Returns -1, 0, 1, or 2 when unordered (NaN involved).
int compareValues(const NSNumber* a, const NSNumber* b) {
  using K = NSNumber::Kind;
  auto isInteger = [](K k) { return k != K::KindDouble; };
  if (isInteger(a->kind()) && isInteger(b->kind())) {
    const bool aUnsignedBig = a->kind() == K::KindUInt64 && a->unsignedLongLongValue() > uint64_t(INT64_MAX);
    const bool bUnsignedBig = b->kind() == K::KindUInt64 && b->unsignedLongLongValue() > uint64_t(INT64_MAX);
    if (aUnsignedBig || bUnsignedBig) {
      if (aUnsignedBig && bUnsignedBig) {
        const uint64_t x = a->unsignedLongLongValue(), y = b->unsignedLongLongValue();
        return (x > y) - (x < y);
      }
      return aUnsignedBig ? 1 : -1;
    }
    const int64_t x = a->longLongValue(), y = b->longLongValue();
    return (x > y) - (x < y);
  }
  const double x = a->doubleValue(), y = b->doubleValue();
  if (std::isnan(x) || std::isnan(y)) return (std::isnan(x) && std::isnan(y)) ? 0 : 2;
  if (x != y) return x < y ? -1 : 1;
  // Equal as doubles; an integer beyond 2^53 may still differ from the double.
  if (a->kind() == K::KindInt64 && b->kind() == K::KindDouble && std::abs(x) >= 9007199254740992.0) {
    const long double exact = (long double)a->longLongValue();
    return (exact > (long double)y) - (exact < (long double)y);
  }
  if (b->kind() == K::KindInt64 && a->kind() == K::KindDouble && std::abs(x) >= 9007199254740992.0) {
    const long double exact = (long double)b->longLongValue();
    return ((long double)x > exact) - ((long double)x < exact);
  }
  return 0;
}

// NaN and the infinities as the C library prints them, without the sign of a NaN.
const char* nonFiniteText(double value) {
  if (std::isnan(value)) return "nan";
  return value < 0 ? "-inf" : "inf";
}

// A double as the platform describes one: "%0.16g", in the "C" locale whatever the process's.
QString describedDoubleText(double value) {
  if (!std::isfinite(value)) return QString::fromLatin1(nonFiniteText(value));
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 16);
  return QString::fromLatin1(buffer, result.ptr - buffer);
}

}  // namespace

QString HB::detail::roundTripDoubleText(double value) {
  if (!std::isfinite(value)) return QString::fromLatin1(nonFiniteText(value));
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return QString::fromLatin1(buffer, result.ptr - buffer);
}

Ref<NSNumber> NSNumber::make(Kind kind, uint64_t bits) {
  Ref<NSNumber> n = alloc();
  n->kind_ = kind;
  std::memcpy(&n->value_, &bits, sizeof bits);
  return n;
}

Ref<NSNumber> NSNumber::numberWithBool(bool value) {
  static Ref<NSNumber>* const numbers = [] {
    auto* pair = new Ref<NSNumber>[2];
    pair[0] = make(KindBool, 0);
    pair[1] = make(KindBool, 1);
    return pair;
  }();
  return numbers[value ? 1 : 0];
}

Ref<NSNumber> NSNumber::numberWithLongLong(int64_t value) {
  static auto* const small = [] {
    auto* table = new std::array<Ref<NSNumber>, kSharedMax - kSharedMin + 1>;
    for (int64_t i = kSharedMin; i <= kSharedMax; ++i) {
      uint64_t bits;
      std::memcpy(&bits, &i, sizeof bits);
      (*table)[size_t(i - kSharedMin)] = make(KindInt64, bits);
    }
    return table;
  }();
  if (value >= kSharedMin && value <= kSharedMax) return (*small)[size_t(value - kSharedMin)];
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return make(KindInt64, bits);
}

Ref<NSNumber> NSNumber::numberWithUnsignedLongLong(uint64_t value) {
  if (value <= uint64_t(kSharedMax)) return numberWithLongLong(int64_t(value));
  return make(KindUInt64, value);
}

Ref<NSNumber> NSNumber::numberWithDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return make(KindDouble, bits);
}

const char* NSNumber::objCType() const {
  switch (kind_) {
    case KindBool: return "c";
    case KindInt64: return "q";
    case KindUInt64: return "Q";
    case KindDouble: return "d";
  }
  return "q";
}

bool NSNumber::boolValue() const {
  switch (kind_) {
    case KindBool: return value_.b;
    case KindInt64: return value_.i != 0;
    case KindUInt64: return value_.u != 0;
    case KindDouble: return value_.d != 0.0;
  }
  return false;
}

int64_t NSNumber::longLongValue() const {
  switch (kind_) {
    case KindBool: return value_.b ? 1 : 0;
    case KindInt64: return value_.i;
    case KindUInt64: return int64_t(value_.u);
    case KindDouble:
      // Out-of-range and NaN conversions are undefined in C++; clamp instead.
      if (std::isnan(value_.d)) return 0;
      if (value_.d >= 9223372036854775807.0) return INT64_MAX;
      if (value_.d <= -9223372036854775808.0) return INT64_MIN;
      return int64_t(value_.d);
  }
  return 0;
}

uint64_t NSNumber::unsignedLongLongValue() const {
  switch (kind_) {
    case KindUInt64: return value_.u;
    case KindDouble:
      if (std::isnan(value_.d)) return 0;
      if (value_.d < 0) return uint64_t(longLongValue());
      if (value_.d >= 18446744073709551615.0) return UINT64_MAX;
      return uint64_t(value_.d);
    default: return uint64_t(longLongValue());
  }
}

double NSNumber::doubleValue() const {
  switch (kind_) {
    case KindBool: return value_.b ? 1.0 : 0.0;
    case KindInt64: return double(value_.i);
    case KindUInt64: return double(value_.u);
    case KindDouble: return value_.d;
  }
  return 0;
}

NSComparisonResult NSNumber::compareNumber(const NSNumber* other) const {
  const int order = compareValues(this, other);
  if (order != 2) return NSComparisonResult(order);
  // Exactly one side is NaN. As on the platform it orders above every negative number and
  // below zero and the positive ones, which keeps the order total.
  const bool selfIsNaN = std::isnan(doubleValue());
  const bool nanIsGreater = (selfIsNaN ? other->doubleValue() : doubleValue()) < 0;
  return selfIsNaN == nanIsGreater ? NSOrderedDescending : NSOrderedAscending;
}

bool NSNumber::isEqualToNumber(const NSNumber* other) const { return other && compareValues(this, other) == 0; }

bool NSNumber::isEqual(const NSObject* other) const {
  if (other == this) return true;
  const NSNumber* n = HB::objectCast<const NSNumber>(other);
  return n && isEqualToNumber(n);
}

uint64_t NSNumber::hash() const {
  // Equal numbers must hash alike across kinds: integral values hash as integers.
  if (kind_ == KindUInt64 && value_.u > uint64_t(INT64_MAX)) return qHash(value_.u, 0);
  if (kind_ != KindDouble) return qHash(longLongValue(), 0);
  const double d = value_.d;
  if (std::isnan(d)) return 0x7ff8;
  if (d == std::trunc(d) && std::abs(d) < 9.2e18) return qHash(int64_t(d), 0);
  return qHash(d, 0);
}

QString NSNumber::description() const {
  switch (kind_) {
    case KindBool: return value_.b ? QStringLiteral("1") : QStringLiteral("0");
    case KindInt64: return QString::number(value_.i);
    case KindUInt64: return QString::number(value_.u);
    case KindDouble: return describedDoubleText(value_.d);
  }
  return QString();
}

NSComparisonResult NSNumber::compare(const Id& other) {
  const NSNumber* n = HB::objectCast<const NSNumber>(other.get());
  if (!n) HB::detail::raiseInvalidArgument(QStringLiteral("-[NSNumber compare:]: nil or not a number"));
  return compareNumber(n);
}

namespace HB::detail {

Id boxBool(bool value) { return NSNumber::numberWithBool(value); }
Id boxInt64(int64_t value) { return NSNumber::numberWithLongLong(value); }
Id boxUInt64(uint64_t value) { return NSNumber::numberWithUnsignedLongLong(value); }
Id boxDouble(double value) { return NSNumber::numberWithDouble(value); }

static const NSNumber* numberOrReport(const Id& value) {
  if (!value) return nullptr;
  const NSNumber* n = HB::objectCast<const NSNumber>(value.get());
  if (!n) reportWrongClass(value, "NSNumber");
  return n;
}

bool unboxBool(const Id& value) {
  const NSNumber* n = numberOrReport(value);
  return n && n->boolValue();
}
int64_t unboxInt64(const Id& value) {
  const NSNumber* n = numberOrReport(value);
  return n ? n->longLongValue() : 0;
}
uint64_t unboxUInt64(const Id& value) {
  const NSNumber* n = numberOrReport(value);
  return n ? n->unsignedLongLongValue() : 0;
}
double unboxDouble(const Id& value) {
  const NSNumber* n = numberOrReport(value);
  return n ? n->doubleValue() : 0.0;
}
bool isNumber(const Id& value) { return HB::objectCast<const NSNumber>(value.get()) != nullptr; }

}  // namespace HB::detail
