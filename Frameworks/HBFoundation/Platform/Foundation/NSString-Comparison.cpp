// NSString(Comparison): folding per character, ordering with the numeric segmenter, ICU
// collation for locales, and searching under the compare options.
#include "HBFoundation/Platform/Foundation/NSString-Comparison.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSRegularExpression.h"
#include "HBFoundation/Platform/Foundation/NSTextCheckingResult.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr NSRange kNotFound{uint64_t(NSNotFound), 0};

constexpr NSStringCompareOptions kFoldingOptions =
    NSCaseInsensitiveSearch | NSDiacriticInsensitiveSearch | NSWidthInsensitiveSearch;

icu::UnicodeString unicode(QStringView s) {
  return icu::UnicodeString(false, reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
}

NSComparisonResult order(int value) { return NSComparisonResult((value > 0) - (value < 0)); }

void checkRange(const QString& string, NSRange range) {
  const auto size = uint64_t(string.size());
  if (range.location > size || range.length > size - range.location) {
    NSException::raise(NSRangeException, QStringLiteral("range {%1, %2} beyond the length %3")
                                             .arg(range.location)
                                             .arg(range.length)
                                             .arg(size));
  }
}

bool isMark(char32_t u) {
  const auto category = QChar::category(u);
  return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
         category == QChar::Mark_Enclosing;
}

char32_t codePointAt(QStringView s, qsizetype i, qsizetype* length) {
  if (i + 1 < s.size() && s[i].isHighSurrogate() && s[i + 1].isLowSurrogate()) {
    *length = 2;
    return QChar::surrogateToUcs4(s[i], s[i + 1]);
  }
  *length = 1;
  return s[i].unicode();
}

// The end of the character that starts at `i`: a code point with the combining marks after it.
qsizetype characterEnd(QStringView s, qsizetype i) {
  qsizetype length = 0;
  codePointAt(s, i, &length);
  i += length;
  while (i < s.size() && isMark(codePointAt(s, i, &length))) i += length;
  return i;
}

// Full- and half-width compatibility forms as their plain characters.
QString widthFolded(const QString& s) {
  QString out;
  out.reserve(s.size());
  for (qsizetype i = 0; i < s.size();) {
    qsizetype length = 0;
    const char32_t u = codePointAt(s, i, &length);
    const auto tag = QChar::decompositionTag(u);
    if (tag == QChar::Wide || tag == QChar::Narrow) {
      out += QChar::decomposition(u);
    } else {
      out += QStringView(s).mid(i, length);
    }
    i += length;
  }
  return out;
}

// Full case folding ("ß" to "ss"), which Qt's simple folding lacks.
QString fullCaseFolded(const QString& s) {
  icu::UnicodeString folded(reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
  folded.foldCase(U_FOLD_CASE_DEFAULT);
  return QString(reinterpret_cast<const QChar*>(folded.getBuffer()), folded.length());
}

// One character (with its marks) folded by the options, in composed form unless literal.
QString foldCharacter(QStringView character, NSStringCompareOptions options) {
  QString out = character.toString();
  if (!(options & (kFoldingOptions)) && (options & NSLiteralSearch)) return out;
  if (options & NSDiacriticInsensitiveSearch) {
    // Canonical decomposition, then without the marks: "é" becomes "e".
    const QString decomposed = out.normalized(QString::NormalizationForm_D);
    out.clear();
    for (qsizetype i = 0; i < decomposed.size();) {
      qsizetype length = 0;
      const char32_t u = codePointAt(decomposed, i, &length);
      if (QChar::category(u) != QChar::Mark_NonSpacing) out += QStringView(decomposed).mid(i, length);
      i += length;
    }
  }
  if (options & NSWidthInsensitiveSearch) out = widthFolded(out);
  if (options & NSCaseInsensitiveSearch) out = fullCaseFolded(out);
  return out.normalized(QString::NormalizationForm_C);
}

// The text cut into characters and each folded; `starts` and `ends` map every folded
// character back to the UTF-16 units of its original.
struct FoldedText {
  QString text;
  std::vector<qsizetype> foldedStarts;  // where each character starts in `text`, plus its end
  std::vector<qsizetype> originalStarts;  // where it starts in the original, plus the end
};

FoldedText foldByCharacter(QStringView s, NSStringCompareOptions options) {
  FoldedText folded;
  folded.text.reserve(s.size());
  for (qsizetype i = 0; i < s.size();) {
    const qsizetype end = characterEnd(s, i);
    folded.foldedStarts.push_back(folded.text.size());
    folded.originalStarts.push_back(i);
    folded.text += foldCharacter(s.mid(i, end - i), options);
    i = end;
  }
  folded.foldedStarts.push_back(folded.text.size());
  folded.originalStarts.push_back(s.size());
  return folded;
}

QString foldWhole(QStringView s, NSStringCompareOptions options) {
  if (options & NSLiteralSearch && !(options & kFoldingOptions)) return s.toString();
  return foldByCharacter(s, options).text;
}

bool isASCII(QStringView s) {
  return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool isDecimalDigit(QChar c) { return c.category() == QChar::Number_DecimalDigit; }

// UTF-16 order, except that under NSNumericSearch two runs of decimal digits meeting at
// the same place compare by value ("9" < "10"; "007" equals "7" at this level).
int orderUnits(QStringView a, QStringView b, bool numeric) {
  qsizetype i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (numeric && isDecimalDigit(a[i]) && isDecimalDigit(b[j])) {
      qsizetype ie = i, je = j;
      while (ie < a.size() && isDecimalDigit(a[ie])) ++ie;
      while (je < b.size() && isDecimalDigit(b[je])) ++je;
      qsizetype is = i, js = j;
      while (is + 1 < ie && a[is].digitValue() == 0) ++is;  // leading zeros carry no value
      while (js + 1 < je && b[js].digitValue() == 0) ++js;
      if (ie - is != je - js) return ie - is < je - js ? -1 : 1;
      for (; is < ie; ++is, ++js) {
        const int da = a[is].digitValue(), db = b[js].digitValue();
        if (da != db) return da < db ? -1 : 1;
      }
      i = ie;
      j = je;
      continue;
    }
    if (a[i] != b[j]) return a[i].unicode() < b[j].unicode() ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

// One collator per thread, locale and option set: ICU collators are not to be shared while
// comparing, and setting them up costs more than a comparison.
icu::Collator* collatorFor(const QString& localeIdentifier, NSStringCompareOptions options) {
  const NSStringCompareOptions relevant = options & (NSCaseInsensitiveSearch | NSDiacriticInsensitiveSearch | NSNumericSearch);
  thread_local std::map<std::pair<std::string, uint64_t>, std::unique_ptr<icu::Collator>> collators;
  const std::string locale = localeIdentifier.toStdString();
  std::unique_ptr<icu::Collator>& slot = collators[{locale, uint64_t(relevant)}];
  if (slot) return slot.get();
  UErrorCode status = U_ZERO_ERROR;
  slot.reset(icu::Collator::createInstance(icu::Locale::createCanonical(locale.c_str()), status));
  if (U_FAILURE(status) || !slot) {
    NSException::raise(NSInternalInconsistencyException,
                       QStringLiteral("ICU has no collator for %1: %2").arg(localeIdentifier, QLatin1String(u_errorName(status))));
  }
  const bool caseless = options & NSCaseInsensitiveSearch;
  const bool accentless = options & NSDiacriticInsensitiveSearch;
  // Primary strength ignores case and accents; the case level brings case back alone, and
  // secondary strength keeps accents but not case (nor width, which is tertiary).
  slot->setStrength(accentless ? icu::Collator::PRIMARY : caseless ? icu::Collator::SECONDARY : icu::Collator::TERTIARY);
  if (accentless && !caseless) slot->setAttribute(UCOL_CASE_LEVEL, UCOL_ON, status);
  slot->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
  if (options & NSNumericSearch) slot->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
  return slot.get();
}

// Whether `needle` (folded) stands in `folded` at character `index`, ending on a character
// boundary; the index of the character after the match, or -1.
qsizetype matchAt(const FoldedText& folded, size_t index, const QString& needle) {
  const qsizetype start = folded.foldedStarts[index];
  if (QStringView(folded.text).mid(start).startsWith(needle) == false) return -1;
  const qsizetype end = start + needle.size();
  for (size_t k = index + 1; k < folded.foldedStarts.size(); ++k) {
    if (folded.foldedStarts[k] == end) return qsizetype(k);
    if (folded.foldedStarts[k] > end) return -1;
  }
  return -1;
}

NSRange regularExpressionSearch(const QString& string, const QString& pattern, NSStringCompareOptions options,
                                NSRange range) {
  const NSRegularExpressionOptions flags =
      (options & NSCaseInsensitiveSearch) ? NSRegularExpressionCaseInsensitive : NSRegularExpressionOptions(0);
  const Ref<NSRegularExpression> expression = NSRegularExpression::alloc()->initWithPatternOptionsError(pattern, flags, nullptr);
  if (!expression) return kNotFound;
  if (!(options & NSBackwardsSearch)) {
    const NSMatchingOptions matching = (options & NSAnchoredSearch) ? NSMatchingAnchored : NSMatchingOptions(0);
    return expression->rangeOfFirstMatchInStringOptionsRange(string, matching, range);
  }
  // Backwards: the last match, which when anchored must end at the end of the range.
  NSRange last = kNotFound;
  expression->enumerateMatchesInStringOptionsRangeUsingBlock(
      string, NSMatchingOptions(0), range,
      [&](const Ref<NSTextCheckingResult>& result, NSMatchingFlags, bool*) { last = result->range(); });
  if ((options & NSAnchoredSearch) && last.location != uint64_t(NSNotFound) &&
      NSMaxRange(last) != NSMaxRange(range)) {
    return kNotFound;
  }
  return last;
}

}  // namespace

namespace NS {

QString defaultLocaleIdentifier() { return QString::fromLatin1(icu::Locale::getDefault().getName()); }

QString stringByFoldingWithOptionsLocale(const QString& string, NSStringCompareOptions options, const QString&) {
  if (string.isNull() || !(options & kFoldingOptions)) return string;
  return foldByCharacter(string, options & kFoldingOptions).text;
}

NSComparisonResult compareOptionsRangeLocale(const QString& string, const QString& other, NSStringCompareOptions options,
                                             NSRange range, const QString& localeIdentifier) {
  checkRange(string, range);
  const QStringView receiver = QStringView(string).mid(qsizetype(range.location), qsizetype(range.length));
  NSComparisonResult result = NSOrderedSame;
  if (!localeIdentifier.isNull()) {
    QString a = receiver.toString(), b = other;
    if ((options & NSWidthInsensitiveSearch) && !(options & (NSCaseInsensitiveSearch | NSDiacriticInsensitiveSearch))) {
      // Width is a tertiary difference: at tertiary strength only folding removes it.
      a = widthFolded(a);
      b = widthFolded(b);
    }
    UErrorCode status = U_ZERO_ERROR;
    result = NSComparisonResult(collatorFor(localeIdentifier, options)->compare(unicode(a), unicode(b), status));
  } else if (isASCII(receiver) && isASCII(other)) {
    // ASCII folds to itself but for case, and case folding is lower-casing there.
    const bool caseless = options & NSCaseInsensitiveSearch;
    const QString a = caseless ? receiver.toString().toLower() : receiver.toString();
    const QString b = caseless ? other.toLower() : other;
    result = order(orderUnits(a, b, options & NSNumericSearch));
  } else {
    const QString a = foldWhole(receiver, options), b = foldWhole(other, options);
    result = order(orderUnits(a, b, options & NSNumericSearch));
  }
  if (result == NSOrderedSame && (options & NSForcedOrderingSearch)) {
    // Texts that differ only in what the options ignore still get a fixed order.
    result = order(orderUnits(receiver, other, options & NSNumericSearch));
    if (result == NSOrderedSame) result = order(receiver.compare(other));
  }
  return result;
}

NSComparisonResult compareOptionsRange(const QString& string, const QString& other, NSStringCompareOptions options,
                                       NSRange range) {
  return compareOptionsRangeLocale(string, other, options, range, QString());
}

NSComparisonResult compareOptions(const QString& string, const QString& other, NSStringCompareOptions options) {
  return compareOptionsRange(string, other, options, {0, uint64_t(string.size())});
}

NSComparisonResult caseInsensitiveCompare(const QString& string, const QString& other) {
  return compareOptions(string, other, NSCaseInsensitiveSearch);
}

NSComparisonResult localizedCompare(const QString& string, const QString& other) {
  return compareOptionsRangeLocale(string, other, NSStringCompareOptions(0), {0, uint64_t(string.size())},
                                   defaultLocaleIdentifier());
}

NSComparisonResult localizedCaseInsensitiveCompare(const QString& string, const QString& other) {
  return compareOptionsRangeLocale(string, other, NSCaseInsensitiveSearch, {0, uint64_t(string.size())},
                                   defaultLocaleIdentifier());
}

NSComparisonResult localizedStandardCompare(const QString& string, const QString& other) {
  return compareOptionsRangeLocale(string, other,
                                   NSCaseInsensitiveSearch | NSDiacriticInsensitiveSearch | NSNumericSearch |
                                       NSWidthInsensitiveSearch | NSForcedOrderingSearch,
                                   {0, uint64_t(string.size())}, defaultLocaleIdentifier());
}

NSRange rangeOfStringOptionsRange(const QString& string, const QString& search, NSStringCompareOptions options,
                                  NSRange range) {
  checkRange(string, range);
  if (search.isEmpty()) return kNotFound;
  if (options & NSRegularExpressionSearch) return regularExpressionSearch(string, search, options, range);
  const auto location = qsizetype(range.location), length = qsizetype(range.length);
  const QStringView within = QStringView(string).mid(location, length);
  const bool backwards = options & NSBackwardsSearch, anchored = options & NSAnchoredSearch;

  // UTF-16 units as they stand; ASCII on both sides needs no folding but case either, and
  // counting every search's cost, most searches are ASCII.
  const bool ascii = isASCII(within) && isASCII(search);
  if (ascii || ((options & NSLiteralSearch) && !(options & kFoldingOptions))) {
    const Qt::CaseSensitivity sensitivity = ascii && (options & NSCaseInsensitiveSearch) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    qsizetype at = -1;
    if (anchored) {
      if (backwards ? within.endsWith(search, sensitivity) : within.startsWith(search, sensitivity)) {
        at = backwards ? length - search.size() : 0;
      }
    } else {
      at = backwards ? within.lastIndexOf(search, -1, sensitivity) : within.indexOf(search, 0, sensitivity);
    }
    return at < 0 ? kNotFound : NSRange{uint64_t(location + at), uint64_t(search.size())};
  }

  const FoldedText folded = foldByCharacter(within, options);
  const QString needle = foldWhole(search, options);
  if (needle.isEmpty()) return kNotFound;
  const size_t characters = folded.originalStarts.size() - 1;
  const auto found = [&](size_t first, qsizetype after) {
    const qsizetype start = folded.originalStarts[first], end = folded.originalStarts[size_t(after)];
    return NSRange{uint64_t(location + start), uint64_t(end - start)};
  };
  if (!backwards) {
    for (size_t index = 0; index < characters; ++index) {
      if (const qsizetype after = matchAt(folded, index, needle); after >= 0) return found(index, after);
      if (anchored) break;
    }
    return kNotFound;
  }
  for (size_t index = characters; index-- > 0;) {
    const qsizetype after = matchAt(folded, index, needle);
    if (after >= 0 && (!anchored || size_t(after) == characters)) return found(index, after);
  }
  return kNotFound;
}

NSRange rangeOfStringOptions(const QString& string, const QString& search, NSStringCompareOptions options) {
  return rangeOfStringOptionsRange(string, search, options, {0, uint64_t(string.size())});
}

NSRange rangeOfString(const QString& string, const QString& search) {
  return rangeOfStringOptions(string, search, NSStringCompareOptions(0));
}

QString commonPrefixWithStringOptions(const QString& string, const QString& other, NSStringCompareOptions options) {
  if (string.isNull()) return {};
  if ((options & NSLiteralSearch) && !(options & kFoldingOptions)) {
    qsizetype length = 0;
    const qsizetype limit = std::min(string.size(), other.size());
    while (length < limit && string[length] == other[length]) ++length;
    // Never split a surrogate pair: its two halves are one character.
    if (length > 0 && length < string.size() && string[length - 1].isHighSurrogate()) --length;
    return string.left(length);
  }
  qsizetype i = 0, j = 0;
  while (i < string.size() && j < other.size()) {
    const qsizetype ie = characterEnd(string, i), je = characterEnd(other, j);
    if (foldCharacter(QStringView(string).mid(i, ie - i), options) != foldCharacter(QStringView(other).mid(j, je - j), options))
      break;
    i = ie;
    j = je;
  }
  return string.left(i);
}

}  // namespace NS
