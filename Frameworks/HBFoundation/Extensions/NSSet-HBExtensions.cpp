// NSSet(HBExtensions): the block family on sets.
#include "HBFoundation/Platform/Foundation/NSSet.h"

#include "HBFoundation/Platform/Foundation/NSMutableSet.h"

bool NSSet::all(Test test) const { return !any([&](const Id& member) { return !test(member); }); }

bool NSSet::any(Test test) const { return bool(match(test)); }

Id NSSet::match(Test test) const {
  Id found;
  enumerateObjectsUsingBlock([&](const Id& member, bool& stop) {
    if (test(member)) found = member, stop = true;
  });
  return found;
}

uint64_t NSSet::count_(Test test) const {
  uint64_t passing = 0;
  enumerateObjectsUsingBlock([&](const Id& member, bool&) { passing += test(member) ? 1 : 0; });
  return passing;
}

Ref<NSMutableSet> NSSet::select(Test test) const {
  Ref<NSMutableSet> result;
  enumerateObjectsUsingBlock([&](const Id& member, bool&) {
    if (!test(member)) return;
    if (!result) result = NSMutableSet::set();
    result->addObject(member);
  });
  return result;
}

void NSSet::partitionIntoMatchesMissesBlock(Ref<NSMutableSet>* matches, Ref<NSMutableSet>* misses, Test test) const {
  Ref<NSMutableSet> hits, others;
  enumerateObjectsUsingBlock([&](const Id& member, bool&) {
    Ref<NSMutableSet>& side = test(member) ? hits : others;
    if (!side) side = NSMutableSet::set();
    side->addObject(member);
  });
  if (matches) *matches = hits;
  if (misses) *misses = others;
}

Ref<NSSet> NSSet::map(Mapping mapping) const {
  Ref<NSMutableSet> result = NSMutableSet::set();
  bool changed = false;
  enumerateObjectsUsingBlock([&](const Id& member, bool&) {
    const Id mapped = mapping(member);
    changed = changed || mapped != member;
    if (mapped) result->addObject(mapped);
  });
  return changed ? Ref<NSSet>(result) : copy().as<NSSet>();
}
