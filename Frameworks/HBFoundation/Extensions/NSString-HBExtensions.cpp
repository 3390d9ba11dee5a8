// NSString(HBExtensions): trimming, quoting, escaping, affixes and small builders on QString.
#include "HBFoundation/Extensions/NSString-HBExtensions.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCharacterSet.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSTextCheckingResult.h"
#include "HBFoundation/Platform/Foundation/NSValue.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>

namespace HB {

namespace {

// Qt's toUpper/toLower of the first code point only; a one-to-many mapping ("ß" → "SS")
// is kept, as the platform's capitalisation of a substring would.
QString withFirstLetter(const QString& string, bool upper) {
  if (string.isEmpty()) return string;
  // ASCII letters map one to one: a first letter already in the wanted case keeps the string
  // as it is, shared, so formatters that capitalise every text they write allocate nothing.
  if (const char16_t c = string[0].unicode(); c < 0x80) {
    const bool isLower = c >= u'a' && c <= u'z', isUpper = c >= u'A' && c <= u'Z';
    if (!(upper ? isLower : isUpper)) return string;
    // The other case of an ASCII letter is 32 away: one copy of the string, changed in place.
    QString changed = string;
    changed[0] = QChar(char16_t(upper ? c - 0x20 : c + 0x20));
    return changed;
  }
  const qsizetype length = string.size() > 1 && string[0].isHighSurrogate() && string[1].isLowSurrogate() ? 2 : 1;
  const QString first = string.left(length);
  return (upper ? first.toUpper() : first.toLower()) + string.mid(length);
}

// The platform's white-space set: tab and the space separators.
bool isWhite(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

// The platform's white-space-and-newline set: every separator, U+000A–U+000D and U+0085.
bool isWhiteOrNewline(QChar c) {
  const char16_t u = c.unicode();
  if (u == u'\t' || (u >= 0x0A && u <= 0x0D) || u == 0x85) return true;
  const auto category = c.category();
  return category == QChar::Separator_Space || category == QChar::Separator_Line ||
         category == QChar::Separator_Paragraph;
}

// Ends trimmed by `test`; the string itself when nothing goes, so nil and identity are kept.
template <typename Test>
QString trimmed(const QString& string, Test test) {
  qsizetype begin = 0, end = string.size();
  while (begin < end && test(string[begin])) ++begin;
  while (end > begin && test(string[end - 1])) --end;
  if (begin == 0 && end == string.size()) return string;
  return string.mid(begin, end - begin);
}

// Each character for which `test` holds replaced by " "; the string itself when none does.
template <typename Test>
QString replacingWithSpace(const QString& string, Test test) {
  if (std::none_of(string.begin(), string.end(), test)) return string;
  QString result = string;
  for (QChar& c : result)
    if (test(c)) c = u' ';
  return result;
}

// The number of UTF-16 units to step back over for the character ending at `end`.
qsizetype lastCharacterLength(const QString& string, qsizetype end) {
  return end > 1 && string[end - 1].isLowSurrogate() && string[end - 2].isHighSurrogate() ? 2 : 1;
}

// Calls `word(start, length)` for each word of the string, as the platform's word enumeration
// gives them: the segments between word boundaries that start an item (no spaces or punctuation).
template <typename Word>
void enumerateWords(const QString& string, Word word) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, string);
  for (qsizetype position = finder.position();;) {
    const bool startsWord = finder.boundaryReasons().testFlag(QTextBoundaryFinder::StartOfItem);
    const qsizetype next = finder.toNextBoundary();
    if (next < 0) return;
    if (startsWord) word(position, next - position);
    position = next;
  }
}

}  // namespace

QString stringWithUppercaseFirstLetter(const QString& string) { return withFirstLetter(string, true); }
QString stringWithLowercaseFirstLetter(const QString& string) { return withFirstLetter(string, false); }

QString stringByCaptializingFirstLetterOfWords(const QString& string) {
  if (string.isEmpty()) return string;
  QString result;
  qsizetype copied = 0;
  enumerateWords(string, [&](qsizetype start, qsizetype length) {
    result += QStringView(string).mid(copied, start - copied);
    result += stringWithUppercaseFirstLetter(string.mid(start, length));
    copied = start + length;
  });
  result += QStringView(string).mid(copied);
  return result;
}

QString stringByTransformingWordsToCamelCase(const QString& string) {
  if (string.isNull()) return {};
  QString result = u""_qs;
  bool first = true;
  enumerateWords(string, [&](qsizetype start, qsizetype length) {
    const QString word = string.mid(start, length);
    result += first ? stringWithLowercaseFirstLetter(word) : stringWithUppercaseFirstLetter(word);
    first = false;
  });
  return result;
}

// MARK: Quoting and escaping

QString nilIfEmpty(const QString& string) { return string.isEmpty() ? QString() : string; }

QString quoteJavascriptQuotes(const QString& string) {
  if (!string.contains(u'"') && !string.contains(u'\'')) return string;
  QString result;
  result.reserve(string.size() + 8);
  for (QChar c : string) {
    if (c == u'"' || c == u'\'') result += u'\\';
    result += c;
  }
  return result;
}

QString quoteQuotes(const QString& string) {
  if (!string.contains(u'"') && !string.contains(u'\n') && !string.contains(u'\r')) return string;
  QString inner = string;
  inner.replace(u"\""_qs, u"\"\""_qs);
  return u'"' + inner + u'"';
}

QString stringByQuotingEachLineIfNecessary(const QString& string) {
  QString result;
  bool inserted = false, afterBackslash = false, insideQuotes = false;
  result.reserve(string.size());
  for (QChar c : string) {
    if (c == u'\\') {
      afterBackslash = true;
      result += c;
    } else if (c == u'"') {
      insideQuotes = !insideQuotes;
      afterBackslash = false;
      result += c;
    } else if (c == u'n' && afterBackslash) {
      afterBackslash = false;
      if (insideQuotes) {
        // The escape stands outside the quotes: close them before the backslash, reopen after.
        result.chop(1);
        result += u"\"\\n\""_qs;
        inserted = true;
      } else {
        result += c;
      }
    } else if (c == u'\n' && insideQuotes) {
      afterBackslash = false;
      result += u"\"\n\""_qs;
      inserted = true;
    } else {
      afterBackslash = false;
      result += c;
    }
  }
  return inserted ? result : string;
}

QString wrappedInSingleQuotes(const QString& string) {
  if (string.isNull()) return {};
  return u'\'' + string + u'\'';
}

QString stringByHTMLEscaping(const QString& string) {
  if (!string.contains(u'<') && !string.contains(u'>')) return string;
  QString result = string;
  result.replace(u'<', u"&lt;"_qs).replace(u'>', u"&gt;"_qs);
  return result;
}

QString stringByEscapingForCSSNameLocationPrefix(const QString& string, bool location, const QString& prefix) {
  if (string.isNull()) return {};
  // The platform's \w is Unicode-aware; PCRE's is ASCII-only without the Unicode-properties option.
  static const QRegularExpression escape(u"([^\\w_])"_qs, QRegularExpression::CaseInsensitiveOption |
                                                             QRegularExpression::UseUnicodePropertiesOption);
  QString name = string;
  name.replace(u"_"_qs, u"__"_qs).replace(u' ', u'_');
  if (!location) name.replace(escape, u"\\\\1"_qs);
  return prefix + name;
}

// MARK: White space, lines and control characters

QString stringByRemovingSurroundingWhitespace(const QString& string) { return trimmed(string, isWhite); }

QString stringByTrimmingSpaces(const QString& string) { return trimmed(string, isWhiteOrNewline); }

QString stringByReducingWhitespaces(const QString& string) {
  if (string.isNull()) return {};
  QString result;
  result.reserve(string.size());
  bool inRun = false;
  for (QChar c : string) {
    if (isWhite(c)) {
      if (!inRun) result += u' ';
      inRun = true;
    } else {
      result += c;
      inRun = false;
    }
  }
  return result;
}

bool hasTrimmableWhiteSpaceAndNewline(const QString& string) {
  if (string.isNull()) return false;
  if (string.isEmpty()) return true;
  return isWhiteOrNewline(string.front()) || isWhiteOrNewline(string.back());
}

bool isWhitespaceAndNewline(const QString& string) {
  if (string.isNull()) return false;
  return std::all_of(string.begin(), string.end(), isWhiteOrNewline);
}

QString stringByRemovingLineBreaks(const QString& string) {
  return replacingWithSpace(string, [](QChar c) { return c == u'\n' || c == u'\r'; });
}

QString stringByRemovingTabsAndLineBreaks(const QString& string) {
  return replacingWithSpace(string, [](QChar c) { return c == u'\n' || c == u'\r' || c == u'\t'; });
}

QString stringByRemovingFirstLine(const QString& string) {
  const qsizetype lineFeed = string.indexOf(u'\n');
  if (lineFeed < 0 || lineFeed == string.size() - 1) return string;
  return string.mid(lineFeed + 1);
}

QString stringByRemovingLastLine(const QString& string) {
  if (string.size() < 2) return string;
  // A line feed as the very last character ends the last line; it does not start one.
  const qsizetype lineFeed = string.lastIndexOf(u'\n', string.size() - 2);
  return lineFeed < 0 ? string : string.left(lineFeed + 1);
}

QString stringByRemovingNumberOfLinesFromBeginning(const QString& string, qsizetype count) {
  QString result = string;
  for (qsizetype i = 0; i < count; ++i) result = stringByRemovingFirstLine(result);
  return result;
}

QString stringByRemovingControlCharacters(const QString& string) {
  const auto removed = [](char32_t u) {
    if (u == u'\t' || u == u'\n' || u == u'\r' || u == 0x85) return false;
    const auto category = QChar::category(u);
    return category == QChar::Other_Control || category == QChar::Other_Format;
  };
  QString result = u""_qs;
  bool changed = false;
  for (qsizetype i = 0; i < string.size();) {
    const bool pair = i + 1 < string.size() && string[i].isHighSurrogate() && string[i + 1].isLowSurrogate();
    const char32_t u = pair ? QChar::surrogateToUcs4(string[i], string[i + 1]) : string[i].unicode();
    const qsizetype length = pair ? 2 : 1;
    if (removed(u))
      changed = true;
    else
      result += QStringView(string).mid(i, length);
    i += length;
  }
  return changed ? result : string;
}

Ref<NSCharacterSet> iwsnSet() {
  static const Ref<NSCharacterSet> set = NSCharacterSet::whitespaceAndNewlineCharacterSet()->invertedSet();
  return set;
}

// MARK: Character sets

namespace {

// Calls `each(start, length, codePoint)` for every code point; a lone surrogate is its own.
template <typename Each>
void forEachCodePoint(const QString& string, Each each) {
  for (qsizetype i = 0; i < string.size();) {
    const bool pair = i + 1 < string.size() && string[i].isHighSurrogate() && string[i + 1].isLowSurrogate();
    const qsizetype length = pair ? 2 : 1;
    each(i, length, pair ? QChar::surrogateToUcs4(string[i], string[i + 1]) : char32_t(string[i].unicode()));
    i += length;
  }
}

}  // namespace

QString stringWithSubstituteForCharactersFromSet(const QString& string, const QString& substitute,
                                                 const Ref<NSCharacterSet>& set) {
  if (!set) return string;
  QString result = u""_qs;  // all replaced by nothing is the empty string, not nil
  bool replaced = false;
  forEachCodePoint(string, [&](qsizetype start, qsizetype length, char32_t u) {
    if (set->longCharacterIsMember(u)) {
      result += substitute;
      replaced = true;
    } else {
      result += QStringView(string).mid(start, length);
    }
  });
  return replaced ? result : string;
}

bool onlyContainsCharactersFromSet(const QString& string, const Ref<NSCharacterSet>& set) {
  bool only = true;
  forEachCodePoint(string, [&](qsizetype, qsizetype, char32_t u) { only = only && set && set->longCharacterIsMember(u); });
  return only;
}

// MARK: Prefixes, suffixes, key paths

QString firstKeyPathSegment(const QString& string) {
  const qsizetype dot = string.indexOf(u'.');
  return dot < 0 ? string : string.left(dot);
}

QString stringByDeletingSuffixIfItExists(const QString& string, const QString& suffix) {
  if (!suffix.isEmpty() && string.endsWith(suffix)) return string.chopped(suffix.size());
  return string;
}

QString stringByDeletingSuffix(const QString& string, const QString& suffix) {
  if (string.isNull()) return {};
  if (suffix.size() > string.size())
    NSException::raiseFormat(NSRangeException, u"suffix %@ longer than %@"_qs, suffix, string);
  return string.left(string.size() - suffix.size());
}

QString stringByDeletingPrefix(const QString& string, const QString& prefix) {
  if (string.isNull()) return {};
  if (prefix.size() > string.size())
    NSException::raiseFormat(NSRangeException, u"prefix %@ longer than %@"_qs, prefix, string);
  return string.mid(prefix.size());
}

QString stringByDeletingSuffixes(const QString& string, const QStringList& suffixes) {
  QString result = string;
  for (bool removed = true; removed;) {
    removed = false;
    for (const QString& suffix : suffixes) {
      while (!suffix.isEmpty() && result.endsWith(suffix)) {
        result.chop(suffix.size());
        removed = true;
      }
    }
  }
  return result;
}

QString stringByDeletingTrailingEllipsis(const QString& string) {
  return stringByDeletingSuffixIfItExists(string, u"\u2026"_qs);
}

QString stringWrappedWithString(const QString& string, const QString& wrapper) {
  if (string.isNull()) return {};
  if (wrapper.isNull()) return string;
  return wrapper + string + wrapper;
}

QString stringByReplacingSlashesWithColons(const QString& string) {
  QString result = string;
  return result.replace(u'/', u':');
}

QString stringByUniquingInTitles(const QString& string, const QStringList& titles) {
  if (string.isNull() || !titles.contains(string)) return string;
  static const QRegularExpression numbered(u"(.+) ([0-9][0-9])"_qs);
  QString base = string;
  qlonglong number = 2;
  if (const QRegularExpressionMatch match = numbered.match(string); match.hasMatch()) {
    base = match.captured(1);
    number = match.captured(2).toLongLong() + 1;
  }
  for (;; ++number) {
    QString candidate = base + u' ' + QString::number(number).rightJustified(2, u'0');
    if (!titles.contains(candidate)) return candidate;
  }
}

// MARK: Comparison and searching

bool containsSubstring(const QString& string, const QString& other) {
  return !other.isEmpty() && string.contains(other);
}

QString commonPrefixWithString(const QString& string, const QString& other) {
  if (string.isNull()) return {};
  qsizetype length = 0;
  const qsizetype limit = std::min(string.size(), other.size());
  while (length < limit && string[length] == other[length]) ++length;
  // Never split a surrogate pair: its two halves are one character.
  if (length > 0 && length < string.size() && string[length - 1].isHighSurrogate()) --length;
  return string.left(length);
}

QString commonSuffixWithString(const QString& string, const QString& other) {
  if (string.isNull()) return {};
  qsizetype length = 0;
  const qsizetype limit = std::min(string.size(), other.size());
  while (length < limit && string[string.size() - 1 - length] == other[other.size() - 1 - length]) ++length;
  if (length > 0 && length < string.size() && string[string.size() - length].isLowSurrogate()) --length;
  return string.right(length);
}

NSRange rangeOfStringWithPrefixPostfixRangePostfixOptional(const QString& string, const QString& prefix,
                                                           const QString& postfix, NSRange range,
                                                           bool postfixOptional) {
  const auto size = static_cast<uint64_t>(string.size());
  if (range.location > size || range.length > size - range.location)
    NSException::raiseFormat(NSRangeException, u"range {%llu, %llu} beyond length %llu"_qs,
                             static_cast<unsigned long long>(range.location),
                             static_cast<unsigned long long>(range.length), static_cast<unsigned long long>(size));
  constexpr NSRange notFound{static_cast<uint64_t>(NSNotFound), 0};
  if (prefix.isEmpty()) return notFound;
  const QStringView within = QStringView(string).mid(static_cast<qsizetype>(range.location),
                                                     static_cast<qsizetype>(range.length));
  const qsizetype prefixAt = within.indexOf(prefix);
  if (prefixAt < 0) return notFound;
  const qsizetype start = static_cast<qsizetype>(range.location) + prefixAt + prefix.size();
  const qsizetype postfixAt = postfix.isEmpty() ? -1 : string.indexOf(postfix, start);
  if (postfixAt >= 0) return {static_cast<uint64_t>(start), static_cast<uint64_t>(postfixAt - start)};
  if (postfixOptional) return {static_cast<uint64_t>(start), static_cast<uint64_t>(string.size() - start)};
  return notFound;
}

bool isStringOrNilEqualToStringOrNil(const QString& first, const QString& second) {
  // QString's == already counts null and empty as equal; said here because it is the point.
  return QStringView(first) == QStringView(second);
}

QString reverseString(const QString& string) {
  if (string.isNull()) return {};
  QString result;
  result.reserve(string.size());
  // Surrogate pairs are kept in order: reversing their halves would make text that is not UTF-16.
  for (qsizetype end = string.size(); end > 0;) {
    const qsizetype length = lastCharacterLength(string, end);
    result += QStringView(string).mid(end - length, length);
    end -= length;
  }
  return result;
}

// MARK: Building strings

QString directStringWithIntegerBase(int64_t value, int base) {
  HBAssert(base >= 2 && base <= 16, "base %d outside 2 to 16", base);
  static constexpr char16_t digits[] = u"0123456789abcdef";
  // The magnitude as unsigned, so the most negative value has one too.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::array<char16_t, 65> buffer{};
  qsizetype start = buffer.size();
  do {
    buffer[--start] = digits[magnitude % static_cast<uint64_t>(base)];
    magnitude /= static_cast<uint64_t>(base);
  } while (magnitude != 0);
  QString result = QString::fromUtf16(buffer.data() + start, buffer.size() - start);
  return value < 0 ? u'-' + result : result;
}

QString stringWithIntegerBase(int64_t value, int base) {
  static const std::array<QString, 20> small = [] {
    std::array<QString, 20> table;
    for (int i = 0; i < 20; ++i) table[i] = QString::number(i);
    return table;
  }();
  if (base == 10 && value >= 0 && value < 20) return small[value];
  return directStringWithIntegerBase(value, base);
}

QString stringWithPathBacksteps(qsizetype count) {
  QStringList steps;
  for (qsizetype i = 0; i < count; ++i) steps += u".."_qs;
  return steps.join(u'/');
}

QString stringByJoiningStringWithStringSeparator(const QString& first, const QString& second,
                                                 const QString& separator) {
  if (!first.isNull() && !second.isNull()) return first + separator + second;
  return first.isNull() ? second : first;
}

QString emojiFlagForCountryCode(const QString& code) {
  if (code.size() < 2) return {};
  // U+1F1E6 REGIONAL INDICATOR SYMBOL LETTER A minus 'A'.
  constexpr char32_t offset = 127397;
  const char32_t flag[] = {code[0].unicode() + offset, code[1].unicode() + offset};
  return QString::fromUcs4(flag, 2);
}

QString md5String(const QString& string) {
  if (string.isNull()) return {};
  QByteArray bytes = string.toUtf8();
  if (const qsizetype nul = bytes.indexOf('\0'); nul >= 0) bytes.truncate(nul);
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// MARK: URL hosts

QString URLHostByAddingRequiredBrackets(const QString& host) {
  // An IPv6 address holds colons, which would otherwise be read as the port separator.
  if (host.contains(u':') && !host.startsWith(u'[') && !host.endsWith(u']')) return u'[' + host + u']';
  return host;
}

QString URLHostByRemovingBrackets(const QString& host) {
  if (host.size() >= 2 && host.startsWith(u'[') && host.endsWith(u']')) return host.mid(1, host.size() - 2);
  return host;
}

// MARK: Searching

namespace {

constexpr NSRange kNotFound{static_cast<uint64_t>(NSNotFound), 0};

bool isNotFound(NSRange range) { return range.location == kNotFound.location; }

}  // namespace

QString commonSuffixWithStringOptions(const QString& string, const QString& other, NSStringCompareOptions options) {
  if (other.isNull()) return string;
  return reverseString(NS::commonPrefixWithStringOptions(reverseString(string), reverseString(other), options));
}

NSComparisonResult compareLocale(const QString& string, const QString& other, const QString& localeIdentifier) {
  return NS::compareOptionsRangeLocale(string, other, NSStringCompareOptions(0),
                                       {0, static_cast<uint64_t>(string.size())}, localeIdentifier);
}

uint64_t countOfStringOptions(const QString& string, const QString& search, NSStringCompareOptions options) {
  uint64_t count = 0;
  const auto length = static_cast<uint64_t>(string.size());
  for (uint64_t start = 0; start <= length;) {
    const NSRange found = NS::rangeOfStringOptionsRange(string, search, options, {start, length - start});
    if (isNotFound(found) || found.length == 0) break;
    ++count;
    start = NSMaxRange(found);
  }
  return count;
}

Ref<NSArray> rangesOfStringOptionsEntireWords(const QString& string, const QString& search,
                                              NSStringCompareOptions options, bool entireWords) {
  QString pattern = search;
  if (entireWords) {
    // The search text goes into the pattern as it stands: callers pass words, and may pass patterns.
    pattern = u"\\b"_qs + search + u"\\b"_qs;
    options |= NSRegularExpressionSearch;
  }
  std::vector<Id> ranges;
  const auto length = static_cast<uint64_t>(string.size());
  for (uint64_t start = 0; start <= length;) {
    const NSRange found = NS::rangeOfStringOptionsRange(string, pattern, options, {start, length - start});
    if (isNotFound(found) || found.length == 0) break;
    ranges.push_back(NSValue::valueWithRange(found));
    start = NSMaxRange(found);
  }
  if (ranges.empty()) return nullptr;
  return NSArray::arrayWithVector(std::move(ranges));
}

void enumerateOccurencesOfStringOptionsUsingBlock(const QString& string, const QString& search,
                                                  NSStringCompareOptions options,
                                                  HB::FunctionRef<void(NSRange, bool*)> block) {
  const bool backwards = options & NSBackwardsSearch;
  NSRange within{0, static_cast<uint64_t>(string.size())};
  for (bool stop = false; !stop;) {
    const NSRange found = NS::rangeOfStringOptionsRange(string, search, options, within);
    if (isNotFound(found)) return;
    block(found, &stop);
    // An empty match (a pattern) would be found again at the same place.
    if (found.length == 0) return;
    within = backwards ? NSRange{0, found.location}
                       : NSRange{NSMaxRange(found), static_cast<uint64_t>(string.size()) - NSMaxRange(found)};
  }
}

bool hasMultipleParagraphs(const QString& string) {
  for (qsizetype i = 0; i < string.size(); ++i) {
    const QChar c = string[i];
    if (c != u'\n' && c != u'\r' && c != QChar(0x2029)) continue;
    // A separator at the very end closes the only paragraph; it does not open another.
    const qsizetype end = (c == u'\r' && i + 1 < string.size() && string[i + 1] == u'\n') ? i + 2 : i + 1;
    return end < string.size();
  }
  return false;
}

QString substringWithMatchRangeIndex(const QString& string, const Ref<NSTextCheckingResult>& match, uint64_t index) {
  if (!match) return {};
  const NSRange range = match->rangeAtIndex(index);
  if (isNotFound(range)) return {};
  return string.mid(static_cast<qsizetype>(range.location), static_cast<qsizetype>(range.length));
}

// MARK: Paths

namespace {

// The platform's path components: a leading or trailing "/" is a component of its own and
// empty components (from "//") are dropped.
QStringList pathComponents(const QString& path) {
  QStringList components;
  if (path.isEmpty()) return components;
  if (path.startsWith(u'/')) components += u"/"_qs;
  for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) components += part;
  if (path.size() > 1 && path.endsWith(u'/')) components += u"/"_qs;
  return components;
}

QString lastPathComponent(const QString& path) {
  const QStringList components = pathComponents(path);
  for (qsizetype i = components.size(); i-- > 0;)
    if (components[i] != u"/"_qs || i == 0) return components[i];
  return u""_qs;
}

QString pathWithComponents(const QStringList& components) {
  QString path = u""_qs;
  for (const QString& component : components) {
    if (component == u"/"_qs) {
      if (path.isEmpty()) path = u"/"_qs;
      continue;
    }
    if (!path.isEmpty() && !path.endsWith(u'/')) path += u'/';
    path += component;
  }
  return path;
}

}  // namespace

QString relativePathToPath(const QString& string, const QString& path) {
  if (string.isNull()) return {};
  if (NS::compareOptions(string, path, NSStringCompareOptions(0)) == NSOrderedSame) return lastPathComponent(string);
  QStringList mine = pathComponents(string), theirs = pathComponents(path);
  while (!mine.isEmpty() && !theirs.isEmpty() &&
         (mine.front() == u"/"_qs || NS::compareOptions(mine.front(), theirs.front(), NSStringCompareOptions(0)) == NSOrderedSame)) {
    mine.removeFirst();
    theirs.removeFirst();
  }
  // The receiver's last component is its file, which is not a step to go up.
  QStringList relative;
  for (qsizetype i = 1; i < mine.size(); ++i) relative += u".."_qs;
  relative += theirs;
  return pathWithComponents(relative);
}

// MARK: Decoding and style sheets

QByteArray decodeBase64Error(const QString& string, Ref<NSError>*) {
  if (string.isNull()) return {};
  QByteArray text;
  text.reserve(string.size());
  for (QChar c : string) {
    const char16_t u = c.unicode();
    if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'+' || u == u'/' ||
        u == u'=')
      text += char(u);
  }
  // Qt would decode past these faults; the platform's decoder gives nothing for them.
  if (text.size() % 4 != 0) return {};
  if (const qsizetype padding = text.indexOf('='); padding >= 0) {
    if (text.size() - padding > 2) return {};
    for (qsizetype i = padding; i < text.size(); ++i)
      if (text[i] != '=') return {};
  }
  auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return {};
  return decoded.decoded.isNull() ? QByteArray("") : decoded.decoded;
}

Ref<NSDictionary> dictionaryWithCSSProperties(const QString& string) {
  const Ref<NSMutableDictionary> properties = NSMutableDictionary::dictionary();
  for (const QString& part : string.split(u';')) {
    const QStringList pieces = part.split(u':');
    if (pieces.front().isEmpty()) continue;
    properties->setObjectForKey(NSString::stringWithString(stringByRemovingSurroundingWhitespace(pieces.back())),
                                NSString::stringWithString(stringByRemovingSurroundingWhitespace(pieces.front())));
  }
  return properties;
}

// MARK: Completing separated lists

namespace {

QStringList trimmedComponents(const QString& text, QChar separator) {
  QStringList components;
  for (const QString& piece : text.split(separator)) {
    const QString trimmedPiece = stringByTrimmingSpaces(piece);
    if (!trimmedPiece.isEmpty()) components += trimmedPiece;
  }
  return components;
}

}  // namespace

QString componentForInsertionIndexInStringSeparatorPrefixPrefixComponentsSuffixSuffixComponents(
    uint64_t index, const QString& string, QChar separator, QString* prefix, QStringList* prefixComponents,
    QString* suffix, QStringList* suffixComponents) {
  const qsizetype at = std::min(static_cast<qsizetype>(std::min<uint64_t>(index, uint64_t(string.size()))), string.size());
  const qsizetype lastSeparator = at == 0 ? -1 : string.lastIndexOf(separator, at - 1);
  const qsizetype start = lastSeparator + 1;
  const qsizetype nextSeparator = string.indexOf(separator, start);
  const qsizetype end = nextSeparator < 0 ? string.size() : nextSeparator;
  const QString before = string.left(start), after = string.mid(end);
  if (prefix) *prefix = before.isNull() ? u""_qs : before;
  if (suffix) *suffix = after.isNull() ? u""_qs : after;
  if (prefixComponents) *prefixComponents = trimmedComponents(before, separator);
  if (suffixComponents) *suffixComponents = trimmedComponents(after, separator);
  return string.mid(start, end - start);
}

QString completedStringForInsertionIndexSeparatorComponentRangeCompletedRangePreservingCaseCompleter(
    const QString& string, uint64_t index, QChar separator, NSRange* componentRange, NSRange* completedRange,
    bool preservingCase, HB::FunctionRef<QStringList(const QString&)> completer) {
  QString prefix, suffix;
  QStringList prefixComponents, suffixComponents;
  const QString component = componentForInsertionIndexInStringSeparatorPrefixPrefixComponentsSuffixSuffixComponents(
      index, string, separator, &prefix, &prefixComponents, &suffix, &suffixComponents);
  if (component.isEmpty()) {
    if (componentRange) *componentRange = kNotFound;
    if (completedRange) *completedRange = kNotFound;
    return {};
  }
  const QString trimmedComponent = stringByTrimmingSpaces(component);
  const qsizetype leadingLength = trimmedComponent.isEmpty() ? 0 : component.indexOf(trimmedComponent);
  const QString leading = component.left(leadingLength);
  const QString typed = component.mid(leadingLength);
  const auto componentStart = static_cast<uint64_t>(prefix.size() + leading.size());
  if (componentRange) *componentRange = {componentStart, static_cast<uint64_t>(trimmedComponent.size())};
  if (completedRange) *completedRange = {index, 0};

  const QStringList candidates = completer ? completer(typed) : QStringList();
  const auto taken = [&](const QString& candidate) {
    return prefixComponents.contains(candidate) || suffixComponents.contains(candidate);
  };
  const auto chosen = std::find_if(candidates.begin(), candidates.end(), [&](const QString& c) { return !taken(c); });
  if (chosen == candidates.end()) return {};
  const QString& candidate = *chosen;
  const QString completion = preservingCase ? typed + candidate.mid(typed.size()) : candidate;
  if (componentRange) *componentRange = {componentStart, static_cast<uint64_t>(candidate.size())};
  if (completedRange) {
    const qsizetype added = std::max<qsizetype>(candidate.size() - typed.size(), 0);
    *completedRange = {componentStart + static_cast<uint64_t>(typed.size()), static_cast<uint64_t>(added)};
  }
  return prefix + leading + completion + suffix;
}

// MARK: NSMutableString(HBExtensions)

namespace {

void appendUnsigned(QString& string, uint64_t value, int base, const char16_t* digits, uint64_t minimalWidth) {
  HBAssert(base >= 2 && base <= 16, "base %d outside 2 to 16", base);
  std::array<char16_t, 64> buffer{};
  qsizetype start = buffer.size();
  do {
    buffer[--start] = digits[value % static_cast<uint64_t>(base)];
    value /= static_cast<uint64_t>(base);
  } while (value != 0);
  const auto length = static_cast<uint64_t>(buffer.size() - start);
  if (minimalWidth > length) string += QString(static_cast<qsizetype>(minimalWidth - length), u'0');
  string += QStringView(buffer.data() + start, buffer.size() - start);
}

}  // namespace

void appendIntegerBase(QString& string, int64_t value, int base) {
  appendUnsigned(string, static_cast<uint64_t>(value), base, u"0123456789abcdef", 0);
}

void appendIntegerUppercaseBase(QString& string, int64_t value, int base) {
  appendIntegerUppercaseBaseMinimalWidth(string, value, base, 0);
}

void appendIntegerUppercaseBaseMinimalWidth(QString& string, int64_t value, int base, uint64_t minimalWidth) {
  appendUnsigned(string, static_cast<uint64_t>(value), base, u"0123456789ABCDEF", minimalWidth);
}

void removeInvalidXMLCharacters(QString& string) {
  const auto valid = [](char32_t u) {
    return u == u'\t' || u == u'\n' || u == u'\r' || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD) ||
           (u >= 0x10000 && u <= 0x10FFFF);
  };
  QString kept = u""_qs;
  bool removed = false;
  for (qsizetype i = 0; i < string.size();) {
    const bool pair = i + 1 < string.size() && string[i].isHighSurrogate() && string[i + 1].isLowSurrogate();
    // A surrogate that is not part of a pair stands for no character and is removed.
    const char32_t u = pair ? QChar::surrogateToUcs4(string[i], string[i + 1]) : string[i].unicode();
    const qsizetype length = pair ? 2 : 1;
    if (valid(u)) {
      kept += QStringView(string).mid(i, length);
    } else {
      removed = true;
    }
    i += length;
  }
  if (removed) string = kept;
}

}  // namespace HB
