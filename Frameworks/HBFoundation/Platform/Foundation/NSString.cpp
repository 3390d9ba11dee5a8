// NSString: boxing of QString and the string object's equality, hash and order.
#include "HBFoundation/Platform/Foundation/NSString.h"

#include "HBFoundation/Platform/Foundation/NSString-Comparison.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

HB_IMPLEMENT_CLASS(NSString, NSObject) {
  HB_METHOD(b, "caseInsensitiveCompare:", NSString, caseInsensitiveCompare);
  HB_METHOD(b, "localizedCompare:", NSString, localizedCompare);
  HB_METHOD(b, "localizedCaseInsensitiveCompare:", NSString, localizedCaseInsensitiveCompare);
  HB_METHOD(b, "localizedStandardCompare:", NSString, localizedStandardCompare);
}
HB_IMPLEMENT_CLASS(NSMutableString, NSString) {}

NSComparisonResult NSString::caseInsensitiveCompare(const QString& other) const {
  return NS::caseInsensitiveCompare(string_, other);
}
NSComparisonResult NSString::localizedCompare(const QString& other) const { return NS::localizedCompare(string_, other); }
NSComparisonResult NSString::localizedCaseInsensitiveCompare(const QString& other) const {
  return NS::localizedCaseInsensitiveCompare(string_, other);
}
NSComparisonResult NSString::localizedStandardCompare(const QString& other) const {
  return NS::localizedStandardCompare(string_, other);
}

namespace HB::detail {

Id boxString(const QString& string) { return NSString::stringWithString(string); }

QString unboxString(const Id& value) {
  if (!value) return QString();
  if (const NSString* s = HB::objectCast<const NSString>(value.get())) return s->string();
  reportWrongClass(value, "NSString");
  return QString();
}

bool isString(const Id& value) { return HB::objectCast<const NSString>(value.get()) != nullptr; }

}  // namespace HB::detail

Ref<NSString> NSString::stringWithString(const QString& string) {
  if (string.isNull()) return nullptr;
  return alloc()->initWithString(string);
}

Ref<NSString> NSString::initWithString(const QString& string) {
  string_ = string.isNull() ? QStringLiteral("") : string;  // an object never holds a null string
  return this;
}

bool NSString::isEqual(const NSObject* other) const {
  if (other == this) return true;
  const NSString* s = HB::objectCast<const NSString>(other);
  return s && s->string_ == string_;
}

uint64_t NSString::hash() const { return qHash(string_, 0); }

NSComparisonResult NSString::compare(const Id& other) {
  const NSString* s = HB::objectCast<const NSString>(other.get());
  if (!s) HB::detail::raiseInvalidArgument(QStringLiteral("-[NSString compare:]: nil or not a string"));
  const int order = string_.compare(s->string_);
  return NSComparisonResult((order > 0) - (order < 0));
}

Id NSString::mutableCopyWithZone(void*) const { return NSMutableString::stringWithString(string_); }

Ref<NSMutableString> NSMutableString::stringWithString(const QString& string) {
  Ref<NSMutableString> s = alloc();
  s->initWithString(string);
  return s;
}

// MARK: Numeric readings

namespace {

// The index after leading white space (spaces, tabs, line breaks).
qsizetype skipLeadingWhitespace(const QString& string) {
  qsizetype i = 0;
  while (i < string.size() && (string[i] == u' ' || string[i] == u'\t' || string[i] == u'\n' || string[i] == u'\r')) ++i;
  return i;
}

}  // namespace

int64_t NS::longLongValue(const QString& string) {
  qsizetype i = skipLeadingWhitespace(string);
  bool negative = false;
  if (i < string.size() && (string[i] == u'-' || string[i] == u'+')) negative = string[i++] == u'-';
  // Accumulate as a negative number: its range holds INT64_MIN.
  int64_t value = 0;
  bool saturated = false;
  for (; i < string.size() && string[i] >= u'0' && string[i] <= u'9'; ++i) {
    const int digit = string[i].unicode() - u'0';
    if (value < (INT64_MIN + digit) / 10) {
      saturated = true;
      break;
    }
    value = value * 10 - digit;
  }
  if (saturated) return negative ? INT64_MIN : INT64_MAX;
  if (negative) return value;
  return value == INT64_MIN ? INT64_MAX : -value;
}

int64_t NS::integerValue(const QString& string) { return longLongValue(string); }

int32_t NS::intValue(const QString& string) {
  return int32_t(std::clamp<int64_t>(longLongValue(string), INT32_MIN, INT32_MAX));
}

double NS::doubleValue(const QString& string) {
  const QByteArray utf8 = string.mid(skipLeadingWhitespace(string)).toUtf8();
  const char* begin = utf8.constData();
  const char* end = begin + utf8.size();
  if (begin != end && *begin == '+') ++begin;
  double value = 0;
  // from_chars reads the longest prefix that is a number, in the "C" locale whatever the
  // process's locale; a text that starts with none leaves value at 0.
  const auto [stop, status] = std::from_chars(begin, end, value);
  if (status == std::errc::result_out_of_range) {
    // Too large gives infinity; too small (an underflow) gives 0.
    const std::string_view number(begin, size_t(stop - begin));
    if (number.find("e-") != number.npos || number.find("E-") != number.npos) return 0;
    return *begin == '-' ? -HUGE_VAL : HUGE_VAL;
  }
  return value;
}
