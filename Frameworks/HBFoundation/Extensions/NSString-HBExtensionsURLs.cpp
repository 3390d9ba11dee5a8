// NSString(HBExtensions): percent escaping in a string encoding for URLs and query text, and reading query text.
#include "HBFoundation/Extensions/NSString-HBExtensions.h"

#include "HBFoundation/Platform/Foundation/NSCharacterSet.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSString.h"

namespace HB {

namespace {

bool isASCIIAlphanumeric(char32_t u) {
  return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

// What may stand in a URL after RFC 2396 (unreserved and reserved characters) without "+",
// which query text reads as a space, and "%", so that unescaping gives the text back; "#"
// stays so a link's fragment survives.
bool isURLCharacterLeftAsItIs(char32_t u) {
  return isASCIIAlphanumeric(u) || (u < 0x80 && QStringView(u"-_.!~*'();/?:@&=$,#").contains(QChar(char16_t(u))));
}

// The characters `allowed` refuses as percent escapes of their bytes in `encoding`. Runs of
// refused characters are converted together, so stateful encodings (ISO 2022) stay valid.
template <typename Allowed>
QString percentEscaped(const QString& string, NSStringEncoding encoding, Allowed allowed) {
  if (string.isNull()) return {};
  static constexpr char hex[] = "0123456789ABCDEF";
  QString result;
  result.reserve(string.size());
  bool changed = false;
  for (qsizetype i = 0; i < string.size();) {
    const auto codePointLength = [&](qsizetype at) -> qsizetype {
      return at + 1 < string.size() && string[at].isHighSurrogate() && string[at + 1].isLowSurrogate() ? 2 : 1;
    };
    const auto codePoint = [&](qsizetype at) -> char32_t {
      return codePointLength(at) == 2 ? QChar::surrogateToUcs4(string[at], string[at + 1]) : string[at].unicode();
    };
    if (allowed(codePoint(i))) {
      result += string[i++];
      continue;
    }
    qsizetype end = i;
    while (end < string.size() && !allowed(codePoint(end))) end += codePointLength(end);
    const QByteArray bytes = NS::dataUsingEncoding(string.mid(i, end - i), encoding);
    if (bytes.isNull()) return {};
    for (const char byte : bytes) {
      result += u'%';
      result += QChar(char16_t(hex[uint8_t(byte) >> 4]));
      result += QChar(char16_t(hex[uint8_t(byte) & 0xF]));
    }
    changed = true;
    i = end;
  }
  return changed ? result : string;
}

}  // namespace

QString stringByURLEscapingWithEncoding(const QString& string, NSStringEncoding encoding) {
  return percentEscaped(string, encoding, isURLCharacterLeftAsItIs);
}

QString stringByURLUnescapingWithEncoding(const QString& string, NSStringEncoding encoding) {
  if (string.isNull()) return {};
  QString spaced = string;
  spaced.replace(u'+', u' ');
  return NS::stringByReplacingPercentEscapesUsingEncoding(spaced, encoding);
}

QString stringByURLEscapingQueryComponent(const QString& string, NSStringEncoding encoding) {
  const Ref<NSCharacterSet> allowed = NSCharacterSet::URLQueryKeyValueAllowedCharacterSet();
  return percentEscaped(string, encoding, [&](char32_t u) { return allowed->longCharacterIsMember(u); });
}

Ref<NSDictionary> queryDictionaryWithEncoding(const QString& string, NSStringEncoding encoding) {
  if (string.isEmpty()) return nullptr;
  const Ref<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
  for (const QString& part : string.split(u'&', Qt::SkipEmptyParts)) {
    const QStringList pieces = part.split(u'=');
    if (pieces.size() > 2) continue;
    const QString key = stringByURLUnescapingWithEncoding(pieces[0], encoding);
    if (key.isNull()) continue;
    QString value = pieces.size() == 2 ? stringByURLUnescapingWithEncoding(pieces[1], encoding) : QString();
    if (value.isNull()) value = QStringLiteral("");
    Ref<NSMutableArray> values = dictionary->objectForKey(key).as<NSMutableArray>();
    if (!values) {
      values = NSMutableArray::array();
      dictionary->setObjectForKey(values, NSString::stringWithString(key));
    }
    values->addObject(NSString::stringWithString(value));
  }
  return dictionary;
}

}  // namespace HB
