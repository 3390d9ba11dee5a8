// NSCompoundPredicate: short-circuit evaluation, the canonical text with its parentheses,
// substitution and equality.
#include "HBFoundation/Platform/Foundation/NSCompoundPredicate.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QStringList>

#include <algorithm>

HB_IMPLEMENT_CLASS(NSCompoundPredicate, NSPredicate) {}

Ref<NSCompoundPredicate> NSCompoundPredicate::andPredicateWithSubpredicates(std::vector<Ref<NSPredicate>> subpredicates) {
  return alloc()->initWithTypeSubpredicates(NSAndPredicateType, std::move(subpredicates));
}

Ref<NSCompoundPredicate> NSCompoundPredicate::orPredicateWithSubpredicates(std::vector<Ref<NSPredicate>> subpredicates) {
  return alloc()->initWithTypeSubpredicates(NSOrPredicateType, std::move(subpredicates));
}

Ref<NSCompoundPredicate> NSCompoundPredicate::notPredicateWithSubpredicate(const Ref<NSPredicate>& predicate) {
  return alloc()->initWithTypeSubpredicates(NSNotPredicateType, {predicate});
}

Ref<NSCompoundPredicate> NSCompoundPredicate::initWithTypeSubpredicates(NSCompoundPredicateType type,
                                                                        std::vector<Ref<NSPredicate>> subpredicates) {
  if (type > NSOrPredicateType) NSException::raise(NSInvalidArgumentException, QStringLiteral("unknown compound type %1").arg(type));
  if (type == NSNotPredicateType && subpredicates.size() != 1) {
    NSException::raise(NSInvalidArgumentException, QStringLiteral("NOT takes exactly one subpredicate"));
  }
  if (std::any_of(subpredicates.begin(), subpredicates.end(), [](const Ref<NSPredicate>& p) { return !p; })) {
    NSException::raise(NSInvalidArgumentException, QStringLiteral("a subpredicate cannot be nil"));
  }
  type_ = type;
  subpredicates_ = std::move(subpredicates);
  return this;
}

bool NSCompoundPredicate::evaluateWithObjectSubstitutionVariables(const Id& object, const Ref<NSDictionary>& bindings) {
  switch (type_) {
    case NSNotPredicateType: return !subpredicates_[0]->evaluateWithObjectSubstitutionVariables(object, bindings);
    case NSAndPredicateType:
      for (const Ref<NSPredicate>& p : subpredicates_) {
        if (!p->evaluateWithObjectSubstitutionVariables(object, bindings)) return false;
      }
      return true;
    case NSOrPredicateType:
      for (const Ref<NSPredicate>& p : subpredicates_) {
        if (p->evaluateWithObjectSubstitutionVariables(object, bindings)) return true;
      }
      return false;
  }
  return false;
}

QString NSCompoundPredicate::predicateFormat() const {
  // AND and OR inside another compound get parentheses; NOT binds tightest and needs none.
  const auto operand = [](const Ref<NSPredicate>& p) {
    auto* compound = dynamic_cast<const NSCompoundPredicate*>(p.get());
    const bool wrap = compound && compound->type_ != NSNotPredicateType;
    return wrap ? u'(' + p->predicateFormat() + u')' : p->predicateFormat();
  };
  if (type_ == NSNotPredicateType) return u"NOT "_qs + operand(subpredicates_[0]);
  if (subpredicates_.empty()) return type_ == NSAndPredicateType ? u"TRUEPREDICATE"_qs : u"FALSEPREDICATE"_qs;
  QStringList parts;
  for (const Ref<NSPredicate>& p : subpredicates_) parts << operand(p);
  return parts.join(type_ == NSAndPredicateType ? u" AND "_qs : u" OR "_qs);
}

template <class F>
Ref<NSPredicate> NSCompoundPredicate::mapSubpredicates(F&& f) const {
  std::vector<Ref<NSPredicate>> mapped;
  mapped.reserve(subpredicates_.size());
  bool changed = false;
  for (const Ref<NSPredicate>& p : subpredicates_) {
    mapped.push_back(f(p));
    changed = changed || mapped.back() != p;
  }
  if (!changed) return Ref<NSPredicate>(const_cast<NSCompoundPredicate*>(this));
  return alloc()->initWithTypeSubpredicates(type_, std::move(mapped));
}

Ref<NSPredicate> NSCompoundPredicate::predicateWithSubstitutionVariables(const Ref<NSDictionary>& variables) const {
  return mapSubpredicates([&](const Ref<NSPredicate>& p) { return p->predicateWithSubstitutionVariables(variables); });
}

Ref<NSPredicate> NSCompoundPredicate::predicateBySubstitutingVariablesIfPresent(const Ref<NSDictionary>& variables) const {
  return mapSubpredicates([&](const Ref<NSPredicate>& p) { return p->predicateBySubstitutingVariablesIfPresent(variables); });
}

bool NSCompoundPredicate::isEqual(const NSObject* other) const {
  if (other == this) return true;
  auto* c = dynamic_cast<const NSCompoundPredicate*>(other);
  return c && c->type_ == type_ &&
         std::equal(subpredicates_.begin(), subpredicates_.end(), c->subpredicates_.begin(), c->subpredicates_.end(),
                    [](const Ref<NSPredicate>& a, const Ref<NSPredicate>& b) { return NS::isEqual(a, b); });
}

uint64_t NSCompoundPredicate::hash() const {
  uint64_t h = 17 * 37 + uint64_t(type_);
  for (const Ref<NSPredicate>& p : subpredicates_) h = h * 37 + p->hash();
  return h;
}
