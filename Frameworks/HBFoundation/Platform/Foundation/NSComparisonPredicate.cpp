// NSComparisonPredicate: evaluation under modifiers and options, string folding, collation
// and matching over ICU, the canonical text, substitution and equality.
#include "HBFoundation/Platform/Foundation/NSComparisonPredicate.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSExpression-Internal.h"
#include "HBFoundation/Platform/Foundation/NSExpression.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString-Comparison.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <QHash>

#include <memory>

HB_IMPLEMENT_CLASS(NSComparisonPredicate, NSPredicate) {}

struct NSComparisonPredicate::RegexCache {
  QString pattern;
  NSComparisonPredicateOptions options;
  std::unique_ptr<icu::RegexPattern> compiled;  // shared by matchers on any thread: ICU allows it
};

namespace {

icu::UnicodeString unicode(const QString& s) {
  return icu::UnicodeString(false, reinterpret_cast<const UChar*>(s.utf16()), int32_t(s.size()));
}

// [n] says the strings are folded already, so it turns [c] and [d] off.
NSComparisonPredicateOptions effectiveOptions(NSComparisonPredicateOptions options) {
  if (options & NSNormalizedPredicateOption) return NSComparisonPredicateOptions(0);
  return options & (NSCaseInsensitivePredicateOption | NSDiacriticInsensitivePredicateOption);
}

// [c] and [d] as the string compare options that fold the same way.
NSStringCompareOptions stringOptions(NSComparisonPredicateOptions folding) {
  NSStringCompareOptions options = NSStringCompareOptions(0);
  if (folding & NSCaseInsensitivePredicateOption) options |= NSCaseInsensitiveSearch;
  if (folding & NSDiacriticInsensitivePredicateOption) options |= NSDiacriticInsensitiveSearch;
  return options;
}

bool isString(const Id& v) { return HB::detail::isString(v); }
const QString& stringOf(const Id& v) { return static_cast<const NSString*>(v.get())->string(); }

Id absentAsNil(const Id& v) { return NS::isNull(v) ? Id() : v; }

bool isCollection(const Id& v) {
  return dynamic_cast<const NSArray*>(v.get()) || dynamic_cast<const NSSet*>(v.get()) ||
         dynamic_cast<const NSDictionary*>(v.get());
}

bool equalValues(const Id& a, const Id& b, NSComparisonPredicateOptions options) {
  if (!a || !b) return !a && !b;
  if (isString(a) && isString(b)) {
    if (!effectiveOptions(options)) return stringOf(a) == stringOf(b);
    return NSComparisonPredicate::compareStrings(stringOf(a), stringOf(b), options) == NSOrderedSame;
  }
  return NS::isEqual(a, b);
}

// False in `ok` when the two cannot be ordered against each other.
NSComparisonResult orderValues(const Id& a, const Id& b, NSComparisonPredicateOptions options, bool& ok) {
  ok = true;
  if (isString(a) && isString(b)) return NSComparisonPredicate::compareStrings(stringOf(a), stringOf(b), options);
  auto* na = dynamic_cast<const NSNumber*>(a.get());
  auto* nb = dynamic_cast<const NSNumber*>(b.get());
  if (na && nb) return na->compareNumber(nb);
  if (na || nb || isString(a) || isString(b)) {
    ok = false;
    return NSOrderedSame;
  }
  try {
    return a->compare(b);  // dates by interval; other classes by their own compare
  } catch (const HB::ExceptionBox&) {
    ok = false;  // not comparable: the comparison is false rather than an error
    return NSOrderedSame;
  }
}

// LIKE: '*' any run, '?' one character, over code points.
bool wildcardMatch(const QString& text, const QString& pattern) {
  const QList<uint> t = text.toUcs4(), p = pattern.toUcs4();
  qsizetype ti = 0, pi = 0, starP = -1, starT = 0;
  while (ti < t.size()) {
    if (pi < p.size() && (p[pi] == '?' || (p[pi] != '*' && p[pi] == t[ti]))) {
      ++ti;
      ++pi;
    } else if (pi < p.size() && p[pi] == '*') {
      starP = pi++;
      starT = ti;
    } else if (starP >= 0) {
      pi = starP + 1;
      ti = ++starT;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

std::unique_ptr<icu::RegexPattern> compileRegex(const QString& pattern, NSComparisonPredicateOptions options) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError where{};
  const uint32_t flags = (effectiveOptions(options) & NSCaseInsensitivePredicateOption) ? UREGEX_CASE_INSENSITIVE : 0;
  std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(unicode(pattern), flags, where, status));
  if (U_FAILURE(status)) {
    NSException::raise(NSInvalidArgumentException,
                       QStringLiteral("Can't do regex matching: the pattern \"%1\" does not compile (%2 at offset %3)")
                           .arg(pattern, QLatin1String(u_errorName(status)))
                           .arg(where.offset));
  }
  return compiled;
}

bool regexMatches(const icu::RegexPattern& pattern, const QString& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString input = unicode(text);
  std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(input, status));
  if (U_FAILURE(status)) return false;
  const bool whole = matcher->matches(status);
  return U_SUCCESS(status) && whole;
}

// The string operators other than MATCHES, on folded strings.
bool stringOperator(NSPredicateOperatorType type, const QString& left, const QString& right,
                    NSComparisonPredicateOptions options) {
  const QString a = NSComparisonPredicate::foldString(left, options);
  const QString b = NSComparisonPredicate::foldString(right, options);
  switch (type) {
    case NSBeginsWithPredicateOperatorType: return a.startsWith(b);
    case NSEndsWithPredicateOperatorType: return a.endsWith(b);
    case NSContainsPredicateOperatorType: return a.contains(b);
    case NSInPredicateOperatorType: return b.contains(a);
    case NSLikePredicateOperatorType: return wildcardMatch(a, b);
    default: return false;
  }
}

// The comparison of one pair of values; MATCHES gets its pattern from `match`.
template <class Match>
bool compareOne(NSPredicateOperatorType type, NSComparisonPredicateOptions options, const Id& leftValue,
                const Id& rightValue, Match&& match) {
  const Id left = absentAsNil(leftValue), right = absentAsNil(rightValue);
  switch (type) {
    case NSEqualToPredicateOperatorType: return equalValues(left, right, options);
    case NSNotEqualToPredicateOperatorType: return !equalValues(left, right, options);
    case NSLessThanPredicateOperatorType:
    case NSLessThanOrEqualToPredicateOperatorType:
    case NSGreaterThanPredicateOperatorType:
    case NSGreaterThanOrEqualToPredicateOperatorType: {
      if (!left || !right) return false;
      bool ok = false;
      const NSComparisonResult order = orderValues(left, right, options, ok);
      if (!ok) return false;
      switch (type) {
        case NSLessThanPredicateOperatorType: return order == NSOrderedAscending;
        case NSLessThanOrEqualToPredicateOperatorType: return order != NSOrderedDescending;
        case NSGreaterThanPredicateOperatorType: return order == NSOrderedDescending;
        default: return order != NSOrderedAscending;
      }
    }
    case NSMatchesPredicateOperatorType:
      if (!isString(left) || !isString(right)) return false;
      return match(stringOf(left), stringOf(right));
    case NSLikePredicateOperatorType:
    case NSBeginsWithPredicateOperatorType:
    case NSEndsWithPredicateOperatorType:
      if (!isString(left) || !isString(right)) return false;
      return stringOperator(type, stringOf(left), stringOf(right), options);
    case NSInPredicateOperatorType:
      if (isString(left) && isString(right)) return stringOperator(type, stringOf(left), stringOf(right), options);
      if (!isCollection(right)) return false;
      for (const Id& e : HB::detail::expressionCollectionElements(right, u"IN"_qs)) {
        if (equalValues(left, absentAsNil(e), options)) return true;
      }
      return false;
    case NSContainsPredicateOperatorType:
      if (isString(left) && isString(right)) return stringOperator(type, stringOf(left), stringOf(right), options);
      if (!isCollection(left)) return false;
      for (const Id& e : HB::detail::expressionCollectionElements(left, u"CONTAINS"_qs)) {
        if (equalValues(absentAsNil(e), right, options)) return true;
      }
      return false;
    case NSBetweenPredicateOperatorType: {
      if (!left || !isCollection(right)) return false;
      const std::vector<Id> bounds = HB::detail::expressionCollectionElements(right, u"BETWEEN"_qs);
      if (bounds.size() != 2 || !absentAsNil(bounds[0]) || !absentAsNil(bounds[1])) return false;
      bool ok1 = false, ok2 = false;
      const NSComparisonResult low = orderValues(left, bounds[0], options, ok1);
      const NSComparisonResult high = orderValues(left, bounds[1], options, ok2);
      return ok1 && ok2 && low != NSOrderedAscending && high != NSOrderedDescending;
    }
    case NSCustomSelectorPredicateOperatorType: return false;
  }
  return false;
}

}  // namespace

// MARK: Shared comparison functions

QString NSComparisonPredicate::foldString(const QString& s, NSComparisonPredicateOptions options) {
  const NSComparisonPredicateOptions folding = effectiveOptions(options);
  if (!folding) return s;
  return NS::stringByFoldingWithOptionsLocale(s, stringOptions(folding), QString());
}

NSComparisonResult NSComparisonPredicate::compareStrings(const QString& a, const QString& b,
                                                         NSComparisonPredicateOptions options) {
  const NSComparisonPredicateOptions folding = effectiveOptions(options);
  if (!folding) {
    const int order = a.compare(b);
    return NSComparisonResult((order > 0) - (order < 0));
  }
  // Ordered by the default locale's collation at the strength [c] and [d] give.
  return NS::compareOptionsRangeLocale(a, b, stringOptions(folding), {0, uint64_t(a.size())},
                                       NS::defaultLocaleIdentifier());
}

bool NSComparisonPredicate::compareValues(NSPredicateOperatorType type, NSComparisonPredicateOptions options,
                                          const Id& left, const Id& right) {
  return compareOne(type, options, left, right, [&](const QString& text, const QString& pattern) {
    const NSComparisonPredicateOptions folding = effectiveOptions(options) & NSDiacriticInsensitivePredicateOption;
    const auto compiled = compileRegex(foldString(pattern, folding), options);
    return regexMatches(*compiled, foldString(text, folding));
  });
}

QString NSComparisonPredicate::operatorName(NSPredicateOperatorType type) {
  switch (type) {
    case NSLessThanPredicateOperatorType: return QStringLiteral("<");
    case NSLessThanOrEqualToPredicateOperatorType: return QStringLiteral("<=");
    case NSGreaterThanPredicateOperatorType: return QStringLiteral(">");
    case NSGreaterThanOrEqualToPredicateOperatorType: return QStringLiteral(">=");
    case NSEqualToPredicateOperatorType: return QStringLiteral("==");
    case NSNotEqualToPredicateOperatorType: return QStringLiteral("!=");
    case NSMatchesPredicateOperatorType: return QStringLiteral("MATCHES");
    case NSLikePredicateOperatorType: return QStringLiteral("LIKE");
    case NSBeginsWithPredicateOperatorType: return QStringLiteral("BEGINSWITH");
    case NSEndsWithPredicateOperatorType: return QStringLiteral("ENDSWITH");
    case NSInPredicateOperatorType: return QStringLiteral("IN");
    case NSCustomSelectorPredicateOperatorType: return QStringLiteral("CUSTOM");
    case NSContainsPredicateOperatorType: return QStringLiteral("CONTAINS");
    case NSBetweenPredicateOperatorType: return QStringLiteral("BETWEEN");
  }
  return QString();
}

// MARK: Construction

Ref<NSComparisonPredicate> NSComparisonPredicate::predicateWithLeftExpressionRightExpressionModifierTypeOptions(
    const Ref<NSExpression>& left, const Ref<NSExpression>& right, NSComparisonPredicateModifier modifier,
    NSPredicateOperatorType type, NSComparisonPredicateOptions options) {
  if (!left || !right) NSException::raise(NSInvalidArgumentException, QStringLiteral("a comparison needs two expressions"));
  if (operatorName(type).isNull() || type == NSCustomSelectorPredicateOperatorType || modifier > NSAnyPredicateModifier) {
    NSException::raise(NSInvalidArgumentException, QStringLiteral("unknown operator %1 or modifier %2").arg(type).arg(modifier));
  }
  Ref<NSComparisonPredicate> p = alloc();
  p->left_ = left;
  p->right_ = right;
  p->modifier_ = modifier;
  p->type_ = type;
  p->options_ = options;
  return p;
}

Ref<NSComparisonPredicate> NSComparisonPredicate::predicateWithLeftExpressionRightExpressionCustomSelector(
    const Ref<NSExpression>& left, const Ref<NSExpression>& right, SEL selector) {
  if (!left || !right || !selector) {
    NSException::raise(NSInvalidArgumentException, QStringLiteral("a custom comparison needs two expressions and a selector"));
  }
  Ref<NSComparisonPredicate> p = alloc();
  p->left_ = left;
  p->right_ = right;
  p->type_ = NSCustomSelectorPredicateOperatorType;
  p->selector_ = selector;
  return p;
}

// MARK: Evaluation

bool NSComparisonPredicate::matches(const QString& text, const QString& pattern) const {
  const NSComparisonPredicateOptions folding = effectiveOptions(options_) & NSDiacriticInsensitivePredicateOption;
  const QString foldedPattern = foldString(pattern, folding);
  std::shared_ptr<const RegexCache> cache;
  {
    std::lock_guard lock(regexMutex_);
    cache = regex_;
  }
  if (!cache || cache->pattern != foldedPattern) {
    auto made = std::make_shared<RegexCache>();
    made->pattern = foldedPattern;
    made->options = options_;
    made->compiled = compileRegex(foldedPattern, options_);
    cache = made;
    std::lock_guard lock(regexMutex_);
    regex_ = cache;
  }
  return regexMatches(*cache->compiled, foldString(text, folding));
}

bool NSComparisonPredicate::evaluateValues(const Id& left, const Id& right) const {
  if (type_ == NSCustomSelectorPredicateOperatorType) {
    if (!left) return false;  // a message to nil answers NO
    const Id argument[1] = {right};
    const Id answer = left->performWithArguments(selector_, argument);
    return HB::detail::isNumber(answer) && HB::detail::unboxBool(answer);
  }
  return compareOne(type_, options_, left, right,
                    [this](const QString& text, const QString& pattern) { return matches(text, pattern); });
}

bool NSComparisonPredicate::evaluateWithObjectSubstitutionVariables(const Id& object, const Ref<NSDictionary>& bindings) {
  const Id left = left_->expressionValueWithObjectContext(object, bindings);
  const Id right = right_->expressionValueWithObjectContext(object, bindings);
  if (modifier_ == NSDirectPredicateModifier) return evaluateValues(left, right);
  if (left && !NS::isNull(left) && !isCollection(left)) {
    NSException::raise(NSInvalidArgumentException, QStringLiteral("The left hand side for an ALL or ANY operator must be "
                                                                  "either an NSArray or an NSSet, not %1 (%2)")
                                                       .arg(left->className(), predicateFormat()));
  }
  const std::vector<Id> elements = HB::detail::expressionCollectionElements(left, u"ANY or ALL"_qs);
  for (const Id& element : elements) {
    const bool holds = evaluateValues(element, right);
    if (modifier_ == NSAnyPredicateModifier && holds) return true;
    if (modifier_ == NSAllPredicateModifier && !holds) return false;
  }
  return modifier_ == NSAllPredicateModifier;
}

// MARK: Text, substitution and equality

QString NSComparisonPredicate::predicateFormat() const {
  QString text;
  if (modifier_ == NSAnyPredicateModifier) text = u"ANY "_qs;
  if (modifier_ == NSAllPredicateModifier) text = u"ALL "_qs;
  text += left_->description();
  if (type_ == NSCustomSelectorPredicateOperatorType) return text + u' ' + NSStringFromSelector(selector_) + u' ' + right_->description();
  text += u' ' + operatorName(type_);
  if (options_ & (NSCaseInsensitivePredicateOption | NSDiacriticInsensitivePredicateOption | NSNormalizedPredicateOption)) {
    text += u'[';
    if (options_ & NSCaseInsensitivePredicateOption) text += u'c';
    if (options_ & NSDiacriticInsensitivePredicateOption) text += u'd';
    if (options_ & NSNormalizedPredicateOption) text += u'n';
    text += u']';
  }
  return text + u' ' + right_->description();
}

Ref<NSPredicate> NSComparisonPredicate::withExpressions(const Ref<NSExpression>& left, const Ref<NSExpression>& right) const {
  if (left == left_ && right == right_) return Ref<NSPredicate>(const_cast<NSComparisonPredicate*>(this));
  if (type_ == NSCustomSelectorPredicateOperatorType) return predicateWithLeftExpressionRightExpressionCustomSelector(left, right, selector_);
  return predicateWithLeftExpressionRightExpressionModifierTypeOptions(left, right, modifier_, type_, options_);
}

Ref<NSPredicate> NSComparisonPredicate::predicateWithSubstitutionVariables(const Ref<NSDictionary>& variables) const {
  return withExpressions(left_->expressionWithSubstitutionVariables(variables),
                         right_->expressionWithSubstitutionVariables(variables));
}

Ref<NSPredicate> NSComparisonPredicate::predicateBySubstitutingVariablesIfPresent(const Ref<NSDictionary>& variables) const {
  return withExpressions(left_->expressionBySubstitutingVariablesIfPresent(variables),
                         right_->expressionBySubstitutingVariablesIfPresent(variables));
}

bool NSComparisonPredicate::isEqual(const NSObject* other) const {
  if (other == this) return true;
  auto* p = dynamic_cast<const NSComparisonPredicate*>(other);
  return p && p->type_ == type_ && p->modifier_ == modifier_ && p->options_ == options_ && p->selector_ == selector_ &&
         NS::isEqual(p->left_, left_) && NS::isEqual(p->right_, right_);
}

uint64_t NSComparisonPredicate::hash() const {
  uint64_t h = 17;
  h = h * 37 + uint64_t(type_);
  h = h * 37 + uint64_t(modifier_);
  h = h * 37 + uint64_t(options_);
  h = h * 37 + left_->hash();
  h = h * 37 + right_->hash();
  return h;
}
