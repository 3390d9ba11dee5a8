// NSMutableSet: adding and removing members in place.
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCollection-Internal.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSMutableSet, NSSet) {}

using HB::detail::requireNonNil;

Ref<NSMutableSet> NSMutableSet::set() { return alloc(); }

Ref<NSMutableSet> NSMutableSet::setWithSet(const Ref<NSSet>& set) {
  Ref<NSMutableSet> s = alloc();
  s->unionSet(set);
  return s;
}

void NSMutableSet::addObject(const Id& object) {
  requireNonNil(object, "-[NSMutableSet addObject:]");
  members_.insert(object);
}

void NSMutableSet::removeObject(const Id& object) {
  if (!object) return;
  auto it = members_.find(object);
  if (it == members_.end()) return;
  Id removed = *it;  // released after the set is consistent again
  members_.erase(it);
}

void NSMutableSet::removeAllObjects() {
  Storage removed;
  std::swap(removed, members_);
}

void NSMutableSet::unionSet(const Ref<NSSet>& other) {
  if (!other || other.get() == this) return;
  other->enumerateObjectsUsingBlock([&](const Id& o, bool&) { addObject(o); });
}

void NSMutableSet::minusSet(const Ref<NSSet>& other) {
  if (!other) return;
  if (other.get() == this) return removeAllObjects();
  other->enumerateObjectsUsingBlock([&](const Id& o, bool&) { removeObject(o); });
}

void NSMutableSet::intersectSet(const Ref<NSSet>& other) {
  if (other.get() == this) return;
  std::vector<Id> removed;
  for (auto it = members_.begin(); it != members_.end();) {
    if (!other || !other->containsObject(*it)) {
      removed.push_back(*it);
      it = members_.erase(it);
    } else {
      ++it;
    }
  }
}

void NSMutableSet::addObjectsFromArray(const Ref<NSArray>& array) {
  if (!array) return;
  for (const Id& o : *array) addObject(o);
}

Id NSMutableSet::copyWithZone(void*) const { return NSSet::setWithSet(Ref<NSSet>(const_cast<NSMutableSet*>(this))); }
