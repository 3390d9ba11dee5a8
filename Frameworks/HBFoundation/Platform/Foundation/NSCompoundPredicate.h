// NSCompoundPredicate: NOT, AND and OR over subpredicates.
#pragma once

#include "HBFoundation/Platform/Foundation/NSPredicate.h"

#include <vector>

// The platform's numbers.
enum NSCompoundPredicateType : uint64_t {
  NSNotPredicateType = 0,
  NSAndPredicateType = 1,
  NSOrPredicateType = 2,
};

// Immutable; any thread. AND and OR evaluate their subpredicates in order and stop at the
// first that decides; an empty AND is true, an empty OR false. NOT has one subpredicate.
// The parser makes one AND (OR) of a chain "a AND b AND c"; a parenthesised compound stays
// a subpredicate of its own, and the writer puts parentheses around every compound
// subpredicate, so text and tree round-trip.
class NSCompoundPredicate : public NSPredicate {
  HB_OBJECT(NSCompoundPredicate, NSPredicate)
public:
  static Ref<NSCompoundPredicate> andPredicateWithSubpredicates(std::vector<Ref<NSPredicate>> subpredicates);
  static Ref<NSCompoundPredicate> orPredicateWithSubpredicates(std::vector<Ref<NSPredicate>> subpredicates);
  static Ref<NSCompoundPredicate> notPredicateWithSubpredicate(const Ref<NSPredicate>& predicate);
  // Subpredicates must not be nil; NOT takes exactly one (else NSInvalidArgumentException).
  Ref<NSCompoundPredicate> initWithTypeSubpredicates(NSCompoundPredicateType type,
                                                     std::vector<Ref<NSPredicate>> subpredicates);

  NSCompoundPredicateType compoundPredicateType() const { return type_; }
  const std::vector<Ref<NSPredicate>>& subpredicates() const { return subpredicates_; }

  bool evaluateWithObjectSubstitutionVariables(const Id& object, const Ref<NSDictionary>& bindings) override;
  // "a == 1 AND (b == 2 OR c == 3)", "NOT a == 1", "NOT (a == 1 AND b == 2)"; an empty
  // AND writes TRUEPREDICATE, an empty OR FALSEPREDICATE.
  QString predicateFormat() const override;
  Ref<NSPredicate> predicateWithSubstitutionVariables(const Ref<NSDictionary>& variables) const override;
  Ref<NSPredicate> predicateBySubstitutingVariablesIfPresent(const Ref<NSDictionary>& variables) const override;
  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;

protected:
  NSCompoundPredicate() = default;

private:
  template <class F>
  Ref<NSPredicate> mapSubpredicates(F&& f) const;

  NSCompoundPredicateType type_ = NSAndPredicateType;
  std::vector<Ref<NSPredicate>> subpredicates_;
};
