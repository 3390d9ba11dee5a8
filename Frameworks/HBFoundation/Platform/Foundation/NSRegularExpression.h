// NSRegularExpression: the platform's regular expressions (ICU pattern syntax) over ICU's RegexPattern.
#pragma once

#include "HBFoundation/Platform/Foundation/NSGeometry.h"
#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <unicode/uversion.h>

#include <memory>

class NSArray;
class NSError;
class NSMutableString;
class NSTextCheckingResult;

U_NAMESPACE_BEGIN
class RegexPattern;
U_NAMESPACE_END

enum NSRegularExpressionOptions : uint64_t {
  NSRegularExpressionCaseInsensitive = 1 << 0,
  NSRegularExpressionAllowCommentsAndWhitespace = 1 << 1,
  NSRegularExpressionIgnoreMetacharacters = 1 << 2,  // the pattern is literal text
  NSRegularExpressionDotMatchesLineSeparators = 1 << 3,
  NSRegularExpressionAnchorsMatchLines = 1 << 4,
  NSRegularExpressionUseUnixLineSeparators = 1 << 5,
  NSRegularExpressionUseUnicodeWordBoundaries = 1 << 6,
};
HB_OPTIONS_OPERATORS(NSRegularExpressionOptions)

enum NSMatchingOptions : uint64_t {
  NSMatchingReportProgress = 1 << 0,    // accepted; no progress calls are made
  NSMatchingReportCompletion = 1 << 1,  // accepted; no completion call is made
  NSMatchingAnchored = 1 << 2,          // a match must start where the search starts
  NSMatchingWithTransparentBounds = 1 << 3,
  NSMatchingWithoutAnchoringBounds = 1 << 4,
};
HB_OPTIONS_OPERATORS(NSMatchingOptions)

enum NSMatchingFlags : uint64_t {
  NSMatchingProgress = 1 << 0,
  NSMatchingCompleted = 1 << 1,
  NSMatchingHitEnd = 1 << 2,
  NSMatchingRequiredEnd = 1 << 3,
  NSMatchingInternalError = 1 << 4,
};
HB_OPTIONS_OPERATORS(NSMatchingFlags)

// Immutable and safe to share between threads: the compiled pattern is read-only and every
// operation uses a matcher of its own. Ranges are UTF-16 units; a range beyond the string
// raises NSRangeException. By default "^" and "$" match at the ends of the range searched
// and look-around stops there, as on the platform. Templates use "$n" for group n (as many
// digits as still name a group) and a backslash to take the next character literally.
class NSRegularExpression : public NSObject {
  HB_OBJECT(NSRegularExpression, NSObject)
public:
  // Nil with an NSCocoaErrorDomain error 2048 (NSFormattingError) when the pattern does not compile.
  static Ref<NSRegularExpression> regularExpressionWithPatternOptionsError(const QString& pattern,
                                                                           NSRegularExpressionOptions options,
                                                                           Ref<NSError>* error);
  Ref<NSRegularExpression> initWithPatternOptionsError(const QString& pattern, NSRegularExpressionOptions options,
                                                       Ref<NSError>* error);

  // The pattern matching the text literally; the template giving the text literally.
  static QString escapedPatternForString(const QString& string);
  static QString escapedTemplateForString(const QString& string);

  QString pattern() const { return pattern_; }
  NSRegularExpressionOptions options() const { return options_; }
  uint64_t numberOfCaptureGroups() const;

  // Calls `block` for each match in order (nil result never); setting `*stop` ends the search.
  void enumerateMatchesInStringOptionsRangeUsingBlock(
      const QString& string, NSMatchingOptions options, NSRange range,
      HB::FunctionRef<void(const Ref<NSTextCheckingResult>&, NSMatchingFlags, bool*)> block) const;
  Ref<NSArray> matchesInStringOptionsRange(const QString& string, NSMatchingOptions options, NSRange range) const;
  uint64_t numberOfMatchesInStringOptionsRange(const QString& string, NSMatchingOptions options, NSRange range) const;
  Ref<NSTextCheckingResult> firstMatchInStringOptionsRange(const QString& string, NSMatchingOptions options,
                                                           NSRange range) const;  // nil when none
  NSRange rangeOfFirstMatchInStringOptionsRange(const QString& string, NSMatchingOptions options,
                                                NSRange range) const;  // (NSNotFound, 0) when none

  // Every match within the range replaced by the template's expansion; text outside the
  // range stays.
  QString stringByReplacingMatchesInStringOptionsRangeWithTemplate(const QString& string, NSMatchingOptions options,
                                                                   NSRange range, const QString& templ) const;
  // The same in place; the number of matches replaced.
  uint64_t replaceMatchesInStringOptionsRangeWithTemplate(const Ref<NSMutableString>& string,
                                                          NSMatchingOptions options, NSRange range,
                                                          const QString& templ) const;
  // The template expanded for one match of `string` (its ranges moved by `offset`).
  QString replacementStringForResultInStringOffsetTemplate(const Ref<NSTextCheckingResult>& result,
                                                           const QString& string, int64_t offset,
                                                           const QString& templ) const;

  bool isEqual(const NSObject* other) const override;  // same pattern and options
  uint64_t hash() const override;
  QString description() const override;

protected:
  NSRegularExpression();  // out of line: the compiled pattern's type is complete only there
  ~NSRegularExpression() override;

private:
  QString pattern_;
  NSRegularExpressionOptions options_ = NSRegularExpressionOptions(0);
  std::unique_ptr<icu::RegexPattern> compiled_;
};
