// NSRegularExpression: compiling, matching within ranges and template replacement over ICU.
#include "HBFoundation/Platform/Foundation/NSRegularExpression.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSString-Comparison.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSTextCheckingResult.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <QHash>

HB_IMPLEMENT_CLASS(NSRegularExpression, NSObject) {}

namespace {

icu::UnicodeString icuString(const QString& s) {
  // A read-only alias: the QString outlives every matcher made over it here.
  return icu::UnicodeString(false, reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
}

uint32_t icuFlags(NSRegularExpressionOptions options) {
  uint32_t flags = 0;
  if (options & NSRegularExpressionCaseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
  if (options & NSRegularExpressionAllowCommentsAndWhitespace) flags |= UREGEX_COMMENTS;
  if (options & NSRegularExpressionIgnoreMetacharacters) flags |= UREGEX_LITERAL;
  if (options & NSRegularExpressionDotMatchesLineSeparators) flags |= UREGEX_DOTALL;
  if (options & NSRegularExpressionAnchorsMatchLines) flags |= UREGEX_MULTILINE;
  if (options & NSRegularExpressionUseUnixLineSeparators) flags |= UREGEX_UNIX_LINES;
  if (options & NSRegularExpressionUseUnicodeWordBoundaries) flags |= UREGEX_UWORD;
  return flags;
}

}  // namespace

Ref<NSRegularExpression> NSRegularExpression::regularExpressionWithPatternOptionsError(
    const QString& pattern, NSRegularExpressionOptions options, Ref<NSError>* error) {
  return alloc()->initWithPatternOptionsError(pattern, options, error);
}

Ref<NSRegularExpression> NSRegularExpression::initWithPatternOptionsError(const QString& pattern,
                                                                          NSRegularExpressionOptions options,
                                                                          Ref<NSError>* error) {
  if (!super::init()) return nullptr;
  if (pattern.isNull()) NSException::raise(NSInvalidArgumentException, QStringLiteral("a regular expression needs a pattern"));
  UErrorCode status = U_ZERO_ERROR;
  UParseError where{};
  compiled_.reset(icu::RegexPattern::compile(icuString(pattern), icuFlags(options), where, status));
  if (U_FAILURE(status)) {
    if (error) {
      *error = NSError::errorWithDomainCodeUserInfo(
          NSCocoaErrorDomain, NSFormattingError,
          NSDictionary::dictionaryWithObjectForKey(NSString::stringWithString(pattern),
                                                   NSString::stringWithString(QStringLiteral("NSInvalidValue"))));
    }
    return nullptr;
  }
  pattern_ = pattern;
  options_ = options;
  return this;
}

NSRegularExpression::NSRegularExpression() = default;
NSRegularExpression::~NSRegularExpression() = default;

QString NSRegularExpression::escapedPatternForString(const QString& string) {
  static const QString special = QStringLiteral("\\^$.|?*+()[]{}-");
  QString escaped;
  escaped.reserve(string.size());
  for (QChar c : string) {
    if (special.contains(c)) escaped += u'\\';
    escaped += c;
  }
  return escaped;
}

QString NSRegularExpression::escapedTemplateForString(const QString& string) {
  QString escaped;
  escaped.reserve(string.size());
  for (QChar c : string) {
    if (c == u'\\' || c == u'$') escaped += u'\\';
    escaped += c;
  }
  return escaped;
}

uint64_t NSRegularExpression::numberOfCaptureGroups() const {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(compiled_->matcher(status));
  return U_SUCCESS(status) ? uint64_t(matcher->groupCount()) : 0;
}

void NSRegularExpression::enumerateMatchesInStringOptionsRangeUsingBlock(
    const QString& string, NSMatchingOptions options, NSRange range,
    HB::FunctionRef<void(const Ref<NSTextCheckingResult>&, NSMatchingFlags, bool*)> block) const {
  NS::checkStringRange(string, range);
  const icu::UnicodeString input = icuString(string);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> matcher(compiled_->matcher(input, status));
  if (U_FAILURE(status)) return;
  const auto start = int64_t(range.location), end = int64_t(range.location + range.length);
  matcher->region(start, end, status);
  matcher->useTransparentBounds(options & NSMatchingWithTransparentBounds);
  matcher->useAnchoringBounds(!(options & NSMatchingWithoutAnchoringBounds));
  const int32_t groups = matcher->groupCount();
  int64_t expectedStart = start;
  const Ref<NSRegularExpression> self(const_cast<NSRegularExpression*>(this));
  while (matcher->find(status) && U_SUCCESS(status)) {
    const int64_t matchStart = matcher->start64(status);
    // Anchored: each match must begin where the previous one ended (at first the range start).
    if ((options & NSMatchingAnchored) && matchStart != expectedStart) return;
    std::vector<NSRange> ranges;
    ranges.reserve(size_t(groups) + 1);
    for (int32_t group = 0; group <= groups; ++group) {
      const int64_t groupStart = matcher->start64(group, status);
      if (groupStart < 0) {
        ranges.push_back({uint64_t(NSNotFound), 0});
      } else {
        ranges.push_back({uint64_t(groupStart), uint64_t(matcher->end64(group, status) - groupStart)});
      }
    }
    expectedStart = matcher->end64(status);
    bool stop = false;
    block(NSTextCheckingResult::regularExpressionCheckingResultWithRangesRegularExpression(std::move(ranges), self),
          NSMatchingFlags(0), &stop);
    if (stop) return;
  }
}

Ref<NSArray> NSRegularExpression::matchesInStringOptionsRange(const QString& string, NSMatchingOptions options,
                                                              NSRange range) const {
  std::vector<Id> matches;
  enumerateMatchesInStringOptionsRangeUsingBlock(
      string, options, range,
      [&](const Ref<NSTextCheckingResult>& result, NSMatchingFlags, bool*) { matches.push_back(result); });
  return NSArray::arrayWithVector(std::move(matches));
}

uint64_t NSRegularExpression::numberOfMatchesInStringOptionsRange(const QString& string, NSMatchingOptions options,
                                                                  NSRange range) const {
  uint64_t count = 0;
  enumerateMatchesInStringOptionsRangeUsingBlock(string, options, range,
                                                 [&](const Ref<NSTextCheckingResult>&, NSMatchingFlags, bool*) { ++count; });
  return count;
}

Ref<NSTextCheckingResult> NSRegularExpression::firstMatchInStringOptionsRange(const QString& string,
                                                                              NSMatchingOptions options,
                                                                              NSRange range) const {
  Ref<NSTextCheckingResult> first;
  enumerateMatchesInStringOptionsRangeUsingBlock(string, options, range,
                                                 [&](const Ref<NSTextCheckingResult>& result, NSMatchingFlags, bool* stop) {
                                                   first = result;
                                                   *stop = true;
                                                 });
  return first;
}

NSRange NSRegularExpression::rangeOfFirstMatchInStringOptionsRange(const QString& string, NSMatchingOptions options,
                                                                   NSRange range) const {
  const Ref<NSTextCheckingResult> first = firstMatchInStringOptionsRange(string, options, range);
  return first ? first->range() : NSRange{uint64_t(NSNotFound), 0};
}

QString NSRegularExpression::replacementStringForResultInStringOffsetTemplate(const Ref<NSTextCheckingResult>& result,
                                                                              const QString& string, int64_t offset,
                                                                              const QString& templ) const {
  const auto groupText = [&](uint64_t group) -> QString {
    const NSRange range = result->rangeAtIndex(group);
    if (range.location == uint64_t(NSNotFound)) return QString();
    return string.mid(qsizetype(int64_t(range.location) + offset), qsizetype(range.length));
  };
  QString expanded;
  expanded.reserve(templ.size());
  for (qsizetype i = 0; i < templ.size(); ++i) {
    const QChar c = templ[i];
    if (c == u'\\' && i + 1 < templ.size()) {
      expanded += templ[++i];
    } else if (c == u'$' && i + 1 < templ.size() && templ[i + 1].isDigit()) {
      // As many digits as still name an existing group: "$12" is group 1 then "2" when
      // there are fewer than twelve groups.
      uint64_t group = uint64_t(templ[++i].digitValue());
      while (i + 1 < templ.size() && templ[i + 1].isDigit()) {
        const uint64_t longer = group * 10 + uint64_t(templ[i + 1].digitValue());
        if (longer >= result->numberOfRanges()) break;
        group = longer;
        ++i;
      }
      if (group < result->numberOfRanges()) expanded += groupText(group);
    } else {
      expanded += c;
    }
  }
  return expanded;
}

QString NSRegularExpression::stringByReplacingMatchesInStringOptionsRangeWithTemplate(const QString& string,
                                                                                      NSMatchingOptions options,
                                                                                      NSRange range,
                                                                                      const QString& templ) const {
  QString result = QStringLiteral("");
  qsizetype copied = 0;
  bool matched = false;
  enumerateMatchesInStringOptionsRangeUsingBlock(
      string, options, range, [&](const Ref<NSTextCheckingResult>& match, NSMatchingFlags, bool*) {
        const NSRange whole = match->range();
        result += QStringView(string).mid(copied, qsizetype(whole.location) - copied);
        result += replacementStringForResultInStringOffsetTemplate(match, string, 0, templ);
        copied = qsizetype(whole.location + whole.length);
        matched = true;
      });
  if (!matched) return string;
  result += QStringView(string).mid(copied);
  return result;
}

uint64_t NSRegularExpression::replaceMatchesInStringOptionsRangeWithTemplate(const Ref<NSMutableString>& string,
                                                                             NSMatchingOptions options, NSRange range,
                                                                             const QString& templ) const {
  if (!string) return 0;
  const uint64_t count = numberOfMatchesInStringOptionsRange(string->string(), options, range);
  if (count > 0) {
    string->setString(stringByReplacingMatchesInStringOptionsRangeWithTemplate(string->string(), options, range, templ));
  }
  return count;
}

bool NSRegularExpression::isEqual(const NSObject* other) const {
  if (other == this) return true;
  const auto* expression = dynamic_cast<const NSRegularExpression*>(other);
  return expression && expression->pattern_ == pattern_ && expression->options_ == options_;
}

uint64_t NSRegularExpression::hash() const { return qHash(pattern_, 0) ^ options_; }

QString NSRegularExpression::description() const {
  return QStringLiteral("<NSRegularExpression> %1 0x%2").arg(pattern_).arg(uint64_t(options_), 0, 16);
}
