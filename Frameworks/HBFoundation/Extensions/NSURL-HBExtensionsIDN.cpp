// NSURL(HBExtensions): international host names, Punycode (RFC 3492) over UTF-16 units.
#include "HBFoundation/Platform/Foundation/NSURL.h"

#include <QStringList>

#include <cstdint>
#include <limits>

namespace {

// RFC 3492 section 5.
constexpr uint32_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700, kInitialBias = 72, kInitialN = 128;
constexpr qsizetype kMaxLabelUnits = 1024;
constexpr qsizetype kMaxEncodedLength = 1023;

uint32_t adapt(uint32_t delta, uint32_t points, bool firstTime) {
  delta = firstTime ? delta / kDamp : delta / 2;
  delta += delta / points;
  uint32_t k = 0;
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

char16_t digitCharacter(uint32_t digit) { return digit < 26 ? char16_t(u'a' + digit) : char16_t(u'0' + digit - 26); }

// The value of a Punycode digit (letters in either case, then 0 to 9); kBase for anything else.
uint32_t digitValue(char16_t c) {
  if (c >= u'a' && c <= u'z') return c - u'a';
  if (c >= u'A' && c <= u'Z') return c - u'A';
  if (c >= u'0' && c <= u'9') return c - u'0' + 26;
  return kBase;
}

uint32_t threshold(uint32_t k, uint32_t bias) {
  if (k <= bias) return kTMin;
  if (k >= bias + kTMax) return kTMax;
  return k - bias;
}

bool isASCII(const QString& text) {
  for (QChar c : text)
    if (c.unicode() >= 0x80) return false;
  return true;
}

// Code points a decoded host name may not hold.
bool isForbidden(uint32_t n) {
  return n < 0x9F || n == 0xA0 || (n >= 0x2000 && n <= 0x200D) || n == 0x202F || n == 0xFEFF ||
         (n >= 0xFFF9 && n <= 0xFFFF) || (n & 0xFFFF) >= 0xFFFE || (n >= 0xD800 && n <= 0xDFFF) ||
         (n >= 0xE000 && n <= 0xF8FF) || (n >= 0xFDD0 && n <= 0xFDEF) || n >= 0xF0000;
}

// The Punycode digits of a label (without "xn--"); a null string when they would not fit.
QString encodeDigits(const QString& label) {
  QString output;
  for (QChar c : label)
    if (c.unicode() < 0x80) output += c;
  const uint32_t basicCount = uint32_t(output.size());
  uint32_t handled = basicCount;
  if (basicCount > 0) output += u'-';
  uint32_t n = kInitialN, delta = 0, bias = kInitialBias;
  const uint32_t length = uint32_t(label.size());
  while (handled < length) {
    uint32_t m = std::numeric_limits<uint32_t>::max();
    for (QChar c : label)
      if (c.unicode() >= n && c.unicode() < m) m = c.unicode();
    if ((m - n) > (std::numeric_limits<uint32_t>::max() - delta) / (handled + 1)) return QString();
    delta += (m - n) * (handled + 1);
    n = m;
    for (QChar c : label) {
      if (c.unicode() < n && ++delta == 0) return QString();
      if (c.unicode() != n) continue;
      uint32_t q = delta;
      for (uint32_t k = kBase;; k += kBase) {
        const uint32_t t = threshold(k, bias);
        if (q < t) break;
        output += digitCharacter(t + (q - t) % (kBase - t));
        q = (q - t) / (kBase - t);
      }
      output += digitCharacter(q);
      bias = adapt(delta, handled + 1, handled == basicCount);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
    if (output.size() > kMaxEncodedLength) return QString();
  }
  return output;
}

// The decoded label; a null string for invalid digits, a number cut short or a forbidden code
// point. Code points beyond U+FFFF cannot be one UTF-16 unit and count as invalid.
QString decodeDigits(QStringView encoded) {
  const qsizetype hyphen = encoded.lastIndexOf(u'-');
  QString output = hyphen < 0 ? QString() : encoded.first(hyphen).toString();
  QStringView digits = hyphen < 0 ? encoded : encoded.mid(hyphen + 1);
  uint32_t n = kInitialN, i = 0, bias = kInitialBias;
  qsizetype position = 0;
  while (position < digits.size()) {
    const uint32_t oldI = i;
    uint32_t weight = 1;
    for (uint32_t k = kBase;; k += kBase) {
      if (position >= digits.size()) return QString();
      const uint32_t digit = digitValue(digits[position++].unicode());
      if (digit >= kBase) return QString();
      if (digit > (std::numeric_limits<uint32_t>::max() - i) / weight) return QString();
      i += digit * weight;
      const uint32_t t = threshold(k, bias);
      if (digit < t) break;
      if (weight > std::numeric_limits<uint32_t>::max() / (kBase - t)) return QString();
      weight *= kBase - t;
    }
    const uint32_t points = uint32_t(output.size()) + 1;
    bias = adapt(i - oldI, points, oldI == 0);
    if (i / points > std::numeric_limits<uint32_t>::max() - n) return QString();
    n += i / points;
    i %= points;
    if (isForbidden(n) || n > 0xFFFF) return QString();
    output.insert(qsizetype(i), QChar(char16_t(n)));
    ++i;
  }
  return output;
}

bool hasACEPrefix(const QString& label) { return label.size() >= 4 && label.startsWith(u"xn--", Qt::CaseInsensitive); }

}  // namespace

QString NSURL::_punycodeEncode(const QString& label) {
  if (label.isNull() || isASCII(label) || label.size() > kMaxLabelUnits) return label;
  const QString digits = encodeDigits(label);
  if (digits.isNull()) return label;
  return u"xn--"_qs + digits;
}

QString NSURL::_punycodeDecode(const QString& label) {
  if (label.isNull() || !hasACEPrefix(label) || !isASCII(label)) return label;
  const QString decoded = decodeDigits(QStringView(label).mid(4));
  // A label that is not in composed compatibility form cannot have come from an encoder that
  // normalises first; showing it would let look-alike names through.
  if (decoded.isNull() || decoded != decoded.normalized(QString::NormalizationForm_KC)) return label;
  return decoded;
}

QString NSURL::IDNEncodedHostname(const QString& host) {
  if (host.isNull() || isASCII(host)) return host;
  QStringList labels = host.split(u'.');
  for (QString& label : labels) {
    if (isASCII(label)) continue;
    label = _punycodeEncode(label.normalized(QString::NormalizationForm_KC));
  }
  return labels.join(u'.');
}

QString NSURL::IDNDecodedHostname(const QString& host) {
  if (host.isNull()) return host;
  QStringList labels = host.split(u'.');
  bool changed = false;
  for (QString& label : labels) {
    const QString decoded = _punycodeDecode(label);
    changed = changed || decoded != label;
    label = decoded;
  }
  return changed ? labels.join(u'.') : host;
}
