// NSString: boxing of QString and the string object's equality, hash and order.
#include "HBFoundation/Platform/Foundation/NSString.h"

#include "HBFoundation/Platform/Foundation/NSString-Comparison.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSMethodEntries.h"

#include <QHash>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace {

bool isWordDelimiter(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029) ||
         c == QChar(0x85);
}

// The canonical (not localised) mapping: a word starts upper case and goes on lower case;
// words are separated by spaces, tabs and line ends only.
QString capitalizedString(const QString& string) {
  QString result;
  result.reserve(string.size());
  bool wordStart = true;
  for (qsizetype i = 0; i < string.size();) {
    // Whole code points, so that letters outside the basic plane change case too.
    const char32_t c = string.at(i).isHighSurrogate() && i + 1 < string.size() && string.at(i + 1).isLowSurrogate()
                           ? QChar::surrogateToUcs4(string.at(i), string.at(i + 1))
                           : char32_t(string.at(i).unicode());
    const qsizetype width = c > 0xFFFF ? 2 : 1;
    const QString unit = string.mid(i, width);
    if (isWordDelimiter(string.at(i))) {
      result += unit;
      wordStart = true;
    } else {
      result += wordStart ? unit.toUpper() : unit.toLower();
      wordStart = false;
    }
    i += width;
  }
  return result;
}

// True when the text starts (after white space, one sign and zeros) with "Y", "y", "T", "t"
// or a digit 1-9; the rest is ignored.
bool boolValue(const QString& string) {
  qsizetype i = 0;
  const qsizetype n = string.size();
  while (i < n && string.at(i).isSpace()) ++i;
  if (i < n && (string.at(i) == u'+' || string.at(i) == u'-')) ++i;
  while (i < n && string.at(i) == u'0') ++i;
  if (i == n) return false;
  const char16_t c = string.at(i).unicode();
  return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

}  // namespace

// The platform's public methods, reached by key-value coding ("name.length"), predicates, sort
// descriptors and respondsToSelector. description and hash come from NSObject's entries.
HB_IMPLEMENT_CLASS(NSString, NSObject) {
  using HB::detail::readerEntry;
  using HB::detail::unaryEntry;
  HB::detail::addMethods(b, {
      HB_METHOD_ENTRY("length", NSString, length),
      {HB_SEL("uppercaseString"), readerEntry<NSString>([](const NSString& s) { return s.string().toUpper(); })},
      {HB_SEL("lowercaseString"), readerEntry<NSString>([](const NSString& s) { return s.string().toLower(); })},
      {HB_SEL("capitalizedString"),
       readerEntry<NSString>([](const NSString& s) { return capitalizedString(s.string()); })},
      {HB_SEL("intValue"), readerEntry<NSString>([](const NSString& s) { return NS::intValue(s.string()); })},
      {HB_SEL("integerValue"), readerEntry<NSString>([](const NSString& s) { return NS::integerValue(s.string()); })},
      {HB_SEL("longLongValue"), readerEntry<NSString>([](const NSString& s) { return NS::longLongValue(s.string()); })},
      {HB_SEL("floatValue"),
       readerEntry<NSString>([](const NSString& s) { return double(float(NS::doubleValue(s.string()))); })},
      {HB_SEL("doubleValue"), readerEntry<NSString>([](const NSString& s) { return NS::doubleValue(s.string()); })},
      {HB_SEL("boolValue"), readerEntry<NSString>([](const NSString& s) { return boolValue(s.string()); })},
      {HB_SEL("decomposedStringWithCanonicalMapping"),
       readerEntry<NSString>([](const NSString& s) { return s.string().normalized(QString::NormalizationForm_D); })},
      {HB_SEL("precomposedStringWithCanonicalMapping"),
       readerEntry<NSString>([](const NSString& s) { return s.string().normalized(QString::NormalizationForm_C); })},
      {HB_SEL("decomposedStringWithCompatibilityMapping"),
       readerEntry<NSString>([](const NSString& s) { return s.string().normalized(QString::NormalizationForm_KD); })},
      {HB_SEL("precomposedStringWithCompatibilityMapping"),
       readerEntry<NSString>([](const NSString& s) { return s.string().normalized(QString::NormalizationForm_KC); })},
      {HB_SEL("copy"), readerEntry<NSString>([](const NSString& s) { return s.copy(); })},
      {HB_SEL("mutableCopy"), readerEntry<NSString>([](const NSString& s) { return s.mutableCopy(); })},
      {HB_SEL("compare:"), HB::detail::compareEntry()},
      HB_METHOD_ENTRY("caseInsensitiveCompare:", NSString, caseInsensitiveCompare),
      HB_METHOD_ENTRY("localizedCompare:", NSString, localizedCompare),
      HB_METHOD_ENTRY("localizedCaseInsensitiveCompare:", NSString, localizedCaseInsensitiveCompare),
      HB_METHOD_ENTRY("localizedStandardCompare:", NSString, localizedStandardCompare),
      {HB_SEL("isEqualToString:"),
       unaryEntry<NSString, QString>([](const NSString& s, const QString& other) { return s.string() == other && !other.isNull(); })},
      {HB_SEL("hasPrefix:"), unaryEntry<NSString, QString>([](const NSString& s, const QString& prefix) {
         return !prefix.isEmpty() && s.string().startsWith(prefix);
       })},
      {HB_SEL("hasSuffix:"), unaryEntry<NSString, QString>([](const NSString& s, const QString& suffix) {
         return !suffix.isEmpty() && s.string().endsWith(suffix);
       })},
      {HB_SEL("containsString:"), unaryEntry<NSString, QString>([](const NSString& s, const QString& part) {
         return !part.isEmpty() && s.string().contains(part);
       })},
      {HB_SEL("stringByAppendingString:"),
       unaryEntry<NSString, QString>([](const NSString& s, const QString& tail) { return s.string() + tail; })},
  });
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

