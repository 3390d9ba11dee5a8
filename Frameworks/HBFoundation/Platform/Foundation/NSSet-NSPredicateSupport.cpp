// NSSet(NSPredicateSupport): filtering by a predicate.
#include "HBFoundation/Platform/Foundation/NSSet.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"

Ref<NSSet> NSSet::filteredSetUsingPredicate(const Ref<NSPredicate>& predicate) const {
  if (!predicate) {
    NSException::raise(NSInvalidArgumentException, QStringLiteral("-[NSSet filteredSetUsingPredicate:]: predicate cannot be nil"));
  }
  std::vector<Id> kept;
  enumerateObjectsUsingBlock([&](const Id& member, bool&) {
    if (predicate->evaluateWithObject(member)) kept.push_back(member);
  });
  return setWithVector(kept);
}
