// NSSet(HBExtensions): the block family on sets, derived sets and the log form of sets.
#include "HBFoundation/Platform/Foundation/NSSet.h"

#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"

#include <QStringList>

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

// MARK: Derived sets

Ref<NSSet> NSSet::setWithEnumerable(const Id& enumerable) {
  if (const Ref<NSSet> set = enumerable.as<NSSet>()) return set->copy().as<NSSet>();
  if (!enumerable || enumerable->elementCount() == 0) return NSSet::set();
  Ref<NSMutableSet> result = NSMutableSet::set();
  for (const Id& element : NS::enumerable(enumerable)) result->addObject(element);
  return result;
}

Ref<NSSet> NSSet::unionOfSetAndSet(const Ref<NSSet>& first, const Ref<NSSet>& second) {
  if (!first || first->count() == 0) return second ? second : NSSet::set();
  if (!second || second->count() == 0) return first;
  Ref<NSMutableSet> result = first->mutableCopy().as<NSMutableSet>();
  result->unionSet(second);
  return result;
}

Ref<NSSet> NSSet::setByRemovingObject(const Id& object) const {
  if (!containsObject(object)) return Ref<NSSet>(const_cast<NSSet*>(this));
  Ref<NSMutableSet> result = mutableCopy().as<NSMutableSet>();
  result->removeObject(object);
  return result;
}

Ref<NSSet> NSSet::setByRemovingObjectsFromSet(const Ref<NSSet>& other) const {
  Ref<NSMutableSet> result;
  const auto removeIfMember = [&](const Id& element) {
    if (!containsObject(element)) return;
    if (!result) result = mutableCopy().as<NSMutableSet>();
    result->removeObject(element);
  };
  // Walks the smaller of the two: each step is one membership test in the other.
  if (other && other->count() < count()) {
    other->enumerateObjectsUsingBlock([&](const Id& element, bool&) { removeIfMember(element); });
  } else if (other) {
    enumerateObjectsUsingBlock([&](const Id& element, bool&) {
      if (other->containsObject(element)) removeIfMember(element);
    });
  }
  return result ? Ref<NSSet>(result) : Ref<NSSet>(const_cast<NSSet*>(this));
}

Ref<NSSet> NSSet::setByIntersectingSet(const Ref<NSSet>& other) const {
  Ref<NSMutableSet> result = mutableCopy().as<NSMutableSet>();
  if (other) {
    result->intersectSet(other);
  } else {
    result->removeAllObjects();
  }
  return result;
}

uint64_t NSSet::countIntersectionWithSet(const Ref<NSSet>& other) const {
  return other ? other->count_([&](const Id& element) { return containsObject(element); }) : 0;
}

Ref<NSSet> NSSet::nilIfEmpty() const { return count() == 0 ? nullptr : Ref<NSSet>(const_cast<NSSet*>(this)); }

// MARK: Description

QString NSSet::description() const {
  QStringList lines;
  enumerateObjectsUsingBlock([&](const Id& member, bool&) { lines << member->shortDescription(); });
  return NS::stringWithFormat(u"%@ (%p) {\n"_qs, className(), static_cast<const void*>(this)) + lines.join(u",\n"_qs) +
         u"\n}"_qs;
}
