// NSComparisonPredicate: two expressions compared by an operator, with a modifier and
// string options; also the comparison and matching functions other evaluators share.
#pragma once

#include "HBFoundation/Platform/Foundation/NSPredicate.h"

#include <memory>
#include <mutex>

class NSExpression;

// The platform's operator numbers.
enum NSPredicateOperatorType : uint64_t {
  NSLessThanPredicateOperatorType = 0,
  NSLessThanOrEqualToPredicateOperatorType = 1,
  NSGreaterThanPredicateOperatorType = 2,
  NSGreaterThanOrEqualToPredicateOperatorType = 3,
  NSEqualToPredicateOperatorType = 4,
  NSNotEqualToPredicateOperatorType = 5,
  NSMatchesPredicateOperatorType = 6,
  NSLikePredicateOperatorType = 7,
  NSBeginsWithPredicateOperatorType = 8,
  NSEndsWithPredicateOperatorType = 9,
  NSInPredicateOperatorType = 10,
  NSCustomSelectorPredicateOperatorType = 11,
  NSContainsPredicateOperatorType = 99,
  NSBetweenPredicateOperatorType = 100,
};

enum NSComparisonPredicateModifier : uint64_t {
  NSDirectPredicateModifier = 0,
  NSAllPredicateModifier = 1,
  NSAnyPredicateModifier = 2,
};

// [c], [d], [n].
enum NSComparisonPredicateOptions : uint64_t {
  NSCaseInsensitivePredicateOption = 0x01,
  NSDiacriticInsensitivePredicateOption = 0x02,
  NSNormalizedPredicateOption = 0x04,
};
HB_OPTIONS_OPERATORS(NSComparisonPredicateOptions)

// Immutable; any thread. Evaluation reads both expressions, then:
// - ANY / ALL: the left value must be an array or a set (nil counts as empty; anything else
//   raises NSInvalidArgumentException); ANY holds when some element compares true, ALL when
//   every one does (so ALL over an empty collection holds).
// - nil (or NSNull) equals only nil; every other comparison with nil is false, except !=.
// - numbers compare numerically, dates by interval, strings by the options: none is
//   UTF-16 order; [c] and [d] compare with ICU collation of the default locale (primary
//   strength for [cd], case or accents ignored for one alone); [n] means the strings are
//   already folded and compares UTF-16 units, overriding [c] and [d]. Values of classes
//   that cannot be ordered against each other compare false.
// - BEGINSWITH, ENDSWITH, CONTAINS (on strings), LIKE (* any run, ? one character) and
//   MATCHES (a whole-string ICU regular expression; an invalid pattern raises
//   NSInvalidArgumentException) fold case with [c] and strip accents with [d] (canonical
//   decomposition, marks removed); each compiled pattern is kept with the predicate.
// - IN: the right side an array, set or dictionary (its values) holding an element equal to
//   the left, or a string containing the left string. CONTAINS: the reverse.
// - BETWEEN: the right side is a two-element collection {low, high}; inclusive.
// - CUSTOM: performs the selector on the left value with the right value through the
//   method table; true when the answer is a true number.
class NSComparisonPredicate : public NSPredicate {
  HB_OBJECT(NSComparisonPredicate, NSPredicate)
public:
  static Ref<NSComparisonPredicate> predicateWithLeftExpressionRightExpressionModifierTypeOptions(
      const Ref<NSExpression>& left, const Ref<NSExpression>& right, NSComparisonPredicateModifier modifier,
      NSPredicateOperatorType type, NSComparisonPredicateOptions options);
  static Ref<NSComparisonPredicate> predicateWithLeftExpressionRightExpressionCustomSelector(
      const Ref<NSExpression>& left, const Ref<NSExpression>& right, SEL selector);

  NSPredicateOperatorType predicateOperatorType() const { return type_; }
  NSComparisonPredicateModifier comparisonPredicateModifier() const { return modifier_; }
  NSComparisonPredicateOptions options() const { return options_; }
  const Ref<NSExpression>& leftExpression() const { return left_; }
  const Ref<NSExpression>& rightExpression() const { return right_; }
  SEL customSelector() const { return selector_; }

  bool evaluateWithObjectSubstitutionVariables(const Id& object, const Ref<NSDictionary>& bindings) override;
  // "a == 1", "name BEGINSWITH[cd] \"x\"", "ANY tags.name IN {\"a\", \"b\"}".
  QString predicateFormat() const override;
  Ref<NSPredicate> predicateWithSubstitutionVariables(const Ref<NSDictionary>& variables) const override;
  Ref<NSPredicate> predicateBySubstitutingVariablesIfPresent(const Ref<NSDictionary>& variables) const override;
  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;

  // The operator applied to two values, as a direct comparison does it (no modifier); for
  // other evaluators (the SQL store's functions) so both paths agree. MATCHES compiles the
  // pattern each time; CUSTOM is not handled (false).
  static bool compareValues(NSPredicateOperatorType type, NSComparisonPredicateOptions options, const Id& left,
                            const Id& right);
  // Ordering of two strings under the options (collation for [c]/[d], as above): the string
  // comparison of NSString-Comparison.h with the matching compare options in the default locale.
  static NSComparisonResult compareStrings(const QString& a, const QString& b, NSComparisonPredicateOptions options);
  // The string with case folded ([c]) and accents removed ([d]); unchanged with [n]. The same
  // folding as NS::stringByFoldingWithOptionsLocale.
  static QString foldString(const QString& s, NSComparisonPredicateOptions options);
  // The operator's spelling in format text ("==", "BEGINSWITH", …).
  static QString operatorName(NSPredicateOperatorType type);

protected:
  NSComparisonPredicate() = default;

private:
  struct RegexCache;
  bool evaluateValues(const Id& left, const Id& right) const;
  bool matches(const QString& text, const QString& pattern) const;
  Ref<NSPredicate> withExpressions(const Ref<NSExpression>& left, const Ref<NSExpression>& right) const;

  Ref<NSExpression> left_, right_;
  NSPredicateOperatorType type_ = NSEqualToPredicateOperatorType;
  NSComparisonPredicateModifier modifier_ = NSDirectPredicateModifier;
  NSComparisonPredicateOptions options_ = NSComparisonPredicateOptions(0);
  SEL selector_ = nullptr;
  // The last MATCHES pattern compiled for this predicate (a constant right side compiles once).
  mutable std::mutex regexMutex_;
  mutable std::shared_ptr<const RegexCache> regex_;  // guarded by regexMutex_
};
