// NSArray(NSPredicateSupport), NSMutableArray(NSPredicateSupport): filtering by a predicate.
#include "HBFoundation/Platform/Foundation/NSArray.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"

namespace {

void requirePredicate(const Ref<NSPredicate>& predicate, const char* operation) {
  if (!predicate) {
    NSException::raise(NSInvalidArgumentException, QStringLiteral("%1: predicate cannot be nil").arg(QLatin1String(operation)));
  }
}

}  // namespace

Ref<NSArray> NSArray::filteredArrayUsingPredicate(const Ref<NSPredicate>& predicate) const {
  requirePredicate(predicate, "-[NSArray filteredArrayUsingPredicate:]");
  std::vector<Id> kept;
  for (uint64_t i = 0, n = count(); i < n; ++i) {
    Id element = objectAtIndex(i);
    if (predicate->evaluateWithObject(element)) kept.push_back(std::move(element));
  }
  return arrayWithVector(std::move(kept));
}

void NSMutableArray::filterUsingPredicate(const Ref<NSPredicate>& predicate) {
  requirePredicate(predicate, "-[NSMutableArray filterUsingPredicate:]");
  // Evaluate everything first: a predicate that raises leaves the array as it was.
  const std::vector<Id> elements = vector();
  std::vector<Id> kept;
  for (const Id& element : elements) {
    if (predicate->evaluateWithObject(element)) kept.push_back(element);
  }
  setArray(arrayWithVector(std::move(kept)));
}
