// NSMutableSet(HBExtensions): removing what an enumerable yields or what a test accepts.
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"

#include <vector>

void NSMutableSet::minusEnumerable(const Id& enumerable) {
  if (!enumerable) return;
  // Collected first: the enumerable may be the receiver itself.
  std::vector<Id> elements;
  for (const Id& element : NS::enumerable(enumerable)) elements.push_back(element);
  for (const Id& element : elements) removeObject(element);
}

void NSMutableSet::removeObjectsPassingTest(Test test) {
  std::vector<Id> matches;
  enumerateObjectsUsingBlock([&](const Id& member, bool&) {
    if (!test(member)) return;
    if (matches.empty()) matches.reserve(count());
    matches.push_back(member);
  });
  // Removed after the walk: a set must not change while it is enumerated.
  for (const Id& member : matches) removeObject(member);
}
