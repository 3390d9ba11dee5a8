// NSPropertyListSerialization-OpenStep: our reader of the OpenStep text form (".strings" files,
// argument values of user defaults).
#include "HBFoundation/Platform/Foundation/NSPropertyListSerialization-Internal.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableData.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSString.h"

#include <QStringDecoder>

#include <vector>

namespace HB::detail {

namespace {

// Every read checks pos_ against the end first, so truncated input ends in a reason, never
// in a read past the text.
class OpenStepParser {
public:
  OpenStepParser(const QString& text, NSPropertyListMutabilityOptions options) : text_(text), options_(options) {}

  Id parseDocument(QString* reason) {
    Id result = parseTop();
    if (!result && reason) *reason = reason_;
    return result;
  }

private:
  Id parseTop() {
    if (!skipSpace()) return nullptr;
    if (atEnd()) return makeDictionary({});
    const qsizetype start = pos_;
    Id value = parseValue(0);
    if (!value) return nullptr;
    if (!skipSpace()) return nullptr;
    if (atEnd()) return value;
    // "key = value;" or "key;" at the top: a strings file, a dictionary without braces.
    if (value.as<NSString>() && (peek() == u'=' || peek() == u';')) {
      pos_ = start;
      return parseEntries(0, /*closing*/ 0);
    }
    return fail(QStringLiteral("Junk after the value"));
  }

  Id parseValue(int depth) {
    if (depth > kOpenStepMaximumDepth) return fail(QStringLiteral("Too deeply nested"));
    if (!skipSpace()) return nullptr;
    if (atEnd()) return fail(QStringLiteral("Unexpected end of text, a value was expected"));
    const char16_t c = peek();
    if (c == u'{') {
      ++pos_;
      return parseEntries(depth + 1, u'}');
    }
    if (c == u'(') {
      ++pos_;
      return parseArray(depth + 1);
    }
    if (c == u'<') {
      ++pos_;
      return parseData();
    }
    if (c == u'"' || c == u'\'') return parseQuoted();
    if (isBareCharacter(c)) return parseBare();
    return fail(QStringLiteral("Unexpected character '%1'").arg(QChar(c)));
  }

  // Entries up to `closing` ('}'), or to the end of the text when closing is 0.
  Id parseEntries(int depth, char16_t closing) {
    std::vector<std::pair<Id, Id>> entries;
    while (true) {
      if (!skipSpace()) return nullptr;
      if (atEnd()) {
        if (closing) return fail(QStringLiteral("Unterminated dictionary"));
        return makeDictionary(entries);
      }
      if (closing && peek() == closing) {
        ++pos_;
        return makeDictionary(entries);
      }
      Id key = parseValue(depth);
      if (!key) return nullptr;
      if (!key.as<NSString>()) return fail(QStringLiteral("Dictionary keys must be strings"));
      if (!skipSpace()) return nullptr;
      if (atEnd()) return fail(QStringLiteral("Unexpected end of text after a key"));
      if (peek() == u';') {
        // "key"; in a strings file stands for "key" = "key";
        ++pos_;
        entries.emplace_back(key, key);
        continue;
      }
      if (peek() != u'=') return fail(QStringLiteral("Expected '=' after a key"));
      ++pos_;
      Id value = parseValue(depth);
      if (!value) return nullptr;
      if (!skipSpace()) return nullptr;
      if (atEnd() || peek() != u';') return fail(QStringLiteral("Expected ';' after a value"));
      ++pos_;
      entries.emplace_back(std::move(key), std::move(value));
    }
  }

  Id parseArray(int depth) {
    std::vector<Id> elements;
    while (true) {
      if (!skipSpace()) return nullptr;
      if (atEnd()) return fail(QStringLiteral("Unterminated array"));
      if (peek() == u')') {
        ++pos_;
        return makeArray(std::move(elements));
      }
      Id element = parseValue(depth);
      if (!element) return nullptr;
      elements.push_back(std::move(element));
      if (!skipSpace()) return nullptr;
      if (atEnd()) return fail(QStringLiteral("Unterminated array"));
      if (peek() == u',') {
        ++pos_;  // a trailing comma before ')' is accepted, as the platform does
      } else if (peek() != u')') {
        return fail(QStringLiteral("Expected ',' or ')' in an array"));
      }
    }
  }

  Id parseQuoted() {
    const char16_t quote = text_[pos_].unicode();
    ++pos_;
    QString result = QStringLiteral("");  // "" must stay an empty string, not nil
    while (true) {
      if (atEnd()) return fail(QStringLiteral("Unterminated quoted string"));
      const char16_t c = text_[pos_++].unicode();
      if (c == quote) break;
      if (c != u'\\') {
        result.append(QChar(c));
        continue;
      }
      if (atEnd()) return fail(QStringLiteral("Unterminated escape"));
      const char16_t e = text_[pos_++].unicode();
      switch (e) {
        case u'n': result.append(u'\n'); break;
        case u't': result.append(u'\t'); break;
        case u'r': result.append(u'\r'); break;
        case u'a': result.append(u'\a'); break;
        case u'b': result.append(u'\b'); break;
        case u'f': result.append(u'\f'); break;
        case u'v': result.append(u'\v'); break;
        case u'U':
        case u'u': {
          char16_t unit = 0;
          int digits = 0;
          for (; digits < 4 && !atEnd() && isHexDigit(peek()); ++digits) unit = char16_t(unit * 16 + hexValue(text_[pos_++].unicode()));
          if (digits == 0) return fail(QStringLiteral("\\U needs hexadecimal digits"));
          result.append(QChar(unit));
          break;
        }
        default:
          if (e >= u'0' && e <= u'7') {
            // Up to three octal digits, as in C.
            int value = e - u'0';
            for (int i = 1; i < 3 && !atEnd() && peek() >= u'0' && peek() <= u'7'; ++i) value = value * 8 + (text_[pos_++].unicode() - u'0');
            result.append(QChar(char16_t(value)));
          } else {
            result.append(QChar(e));  // \" \\ \' and any other character stand for themselves
          }
      }
    }
    return makeString(result);
  }

  // <0fbd 77a0>: pairs of hexadecimal digits; spaces between them are ignored.
  Id parseData() {
    QByteArray bytes;
    int pending = -1;  // the high half of a byte whose low half is still to come
    while (true) {
      if (!skipSpace()) return nullptr;
      if (atEnd()) return fail(QStringLiteral("Unterminated data"));
      const char16_t c = text_[pos_++].unicode();
      if (c == u'>') break;
      if (!isHexDigit(c)) return fail(QStringLiteral("Data holds a character that is no hexadecimal digit"));
      if (pending < 0) {
        pending = hexValue(c);
      } else {
        bytes.append(char(pending * 16 + hexValue(c)));
        pending = -1;
      }
    }
    if (pending >= 0) return fail(QStringLiteral("Data holds an odd number of hexadecimal digits"));
    if (options_ == NSPropertyListMutableContainersAndLeaves) return NSMutableData::dataWithData(bytes);
    return NSData::dataWithData(bytes.isNull() ? QByteArray("") : bytes);
  }

  Id parseBare() {
    const qsizetype start = pos_;
    while (!atEnd() && isBareCharacter(peek())) ++pos_;
    return makeString(text_.mid(start, pos_ - start));
  }

  // Skips white space and comments; false (with a reason) for an unterminated comment.
  bool skipSpace() {
    while (!atEnd()) {
      const char16_t c = peek();
      if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v' || c == 0xFEFF ||
          c == 0x2028 || c == 0x2029) {
        ++pos_;
      } else if (c == u'/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == u'/') {
        while (!atEnd() && peek() != u'\n' && peek() != u'\r') ++pos_;
      } else if (c == u'/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == u'*') {
        const qsizetype end = text_.indexOf(QStringLiteral("*/"), pos_ + 2);
        if (end < 0) {
          fail(QStringLiteral("Unterminated comment"));
          return false;
        }
        pos_ = end + 2;
      } else {
        break;
      }
    }
    return true;
  }

  static bool isBareCharacter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'$' || c == u'+' || c == u'/' || c == u':' || c == u'.' || c == u'-';
  }
  static bool isHexDigit(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
  }
  static int hexValue(char16_t c) { return c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10; }

  Id makeString(const QString& s) const {
    if (options_ == NSPropertyListMutableContainersAndLeaves) return NSMutableString::stringWithString(s);
    return NSString::stringWithString(s);
  }
  Id makeArray(std::vector<Id> elements) const {
    if (options_ != NSPropertyListImmutable) {
      Ref<NSMutableArray> array = NSMutableArray::arrayWithCapacity(elements.size());
      for (const Id& e : elements) array->addObject(e);
      return array;
    }
    return NSArray::arrayWithVector(std::move(elements));
  }
  Id makeDictionary(const std::vector<std::pair<Id, Id>>& entries) const {
    // A later entry with the same key replaces the earlier one, as when a table is read.
    Ref<NSMutableDictionary> dictionary = NSMutableDictionary::dictionary();
    for (const auto& [key, value] : entries) dictionary->setObjectForKey(value, key);
    if (options_ != NSPropertyListImmutable) return dictionary;
    return dictionary->copy();
  }

  bool atEnd() const { return pos_ >= text_.size(); }
  char16_t peek() const { return text_[pos_].unicode(); }

  Id fail(const QString& what) {
    if (reason_.isNull()) {
      const qsizetype line = text_.left(pos_).count(u'\n') + 1;
      reason_ = QStringLiteral("%1 at line %2").arg(what).arg(line);
    }
    return nullptr;
  }

  const QString& text_;
  const NSPropertyListMutabilityOptions options_;
  qsizetype pos_ = 0;
  QString reason_;
};

}  // namespace

Id parseOpenStepPropertyList(const QString& text, NSPropertyListMutabilityOptions options, QString* reason) {
  return OpenStepParser(text, options).parseDocument(reason);
}

bool decodePropertyListText(const QByteArray& data, QString* text) {
  const auto byte = [&](qsizetype i) { return uchar(data[i]); };
  if (data.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF))) {
    if (data.size() % 2 != 0) return false;
    QStringDecoder decoder(byte(0) == 0xFF ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                           QStringConverter::Flag::Stateless);
    *text = decoder.decode(data.mid(2));
    return !decoder.hasError();
  }
  // The UTF-8 decoder drops a leading byte-order mark by default.
  QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  *text = decoder.decode(data);
  return !decoder.hasError();
}

}  // namespace HB::detail
