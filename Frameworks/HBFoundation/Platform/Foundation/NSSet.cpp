// NSSet: membership by isEqual/hash, set algebra and copies.
#include "HBFoundation/Platform/Foundation/NSSet.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCollection-Internal.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSMethodEntries.h"

#include <new>
#include <type_traits>

// The platform's public methods, for respondsToSelector and perform (key-value coding of a
// set maps its members instead).
HB_IMPLEMENT_CLASS(NSSet, NSObject) {
  HB::detail::addMethods(b, {
      HB_METHOD_ENTRY("count", NSSet, count),
      HB_METHOD_ENTRY("anyObject", NSSet, anyObject),
      HB_METHOD_ENTRY("allObjects", NSSet, allObjects),
      HB_METHOD_ENTRY("member:", NSSet, member),
      HB_METHOD_ENTRY("containsObject:", NSSet, containsObject),
      HB_METHOD_ENTRY("isSubsetOfSet:", NSSet, isSubsetOfSet),
      HB_METHOD_ENTRY("intersectsSet:", NSSet, intersectsSet),
      HB_METHOD_ENTRY("isEqualToSet:", NSSet, isEqualToSet),
  });
}

using HB::detail::requireNonNil;

Ref<NSSet> NSSet::set() { return alloc(); }

Ref<NSSet> NSSet::setWithObject(const Id& object) { return of({object}); }

Ref<NSSet> NSSet::of(std::initializer_list<Id> objects) { return setWithVector(std::vector<Id>(objects)); }

Ref<NSSet> NSSet::setWithVector(const std::vector<Id>& objects) {
  Ref<NSSet> s = alloc();
  for (const Id& o : objects) {
    requireNonNil(o, "-[NSSet initWithObjects:count:]");
    s->members_.insert(o);
  }
  return s;
}

Ref<NSSet> NSSet::setWithArray(const Ref<NSArray>& array) {
  return setWithVector(array ? array->vector() : std::vector<Id>());
}

Ref<NSSet> NSSet::setWithSet(const Ref<NSSet>& set) {
  Ref<NSSet> s = alloc();
  if (set) set->enumerateObjectsUsingBlock([&](const Id& o, bool&) { s->members_.insert(o); });
  return s;
}

Id NSSet::member(const Id& object) const {
  if (!object) return nullptr;
  auto it = members_.find(object);
  return it == members_.end() ? Id() : *it;
}

void NSSet::enumerateObjectsUsingBlock(HB::FunctionRef<void(const Id&, bool&)> block) const {
  bool stop = false;
  for (const Id& o : members_) {
    block(o, stop);
    if (stop) return;
  }
}

Id NSSet::anyObject() const {
  Id any;
  enumerateObjectsUsingBlock([&](const Id& o, bool& stop) {
    any = o;
    stop = true;
  });
  return any;
}

Ref<NSArray> NSSet::allObjects() const {
  std::vector<Id> all;
  all.reserve(count());
  enumerateObjectsUsingBlock([&](const Id& o, bool&) { all.push_back(o); });
  return NSArray::arrayWithVector(std::move(all));
}

bool NSSet::isSubsetOfSet(const Ref<NSSet>& other) const {
  if (!other) return count() == 0;
  bool subset = true;
  enumerateObjectsUsingBlock([&](const Id& o, bool& stop) {
    if (!other->containsObject(o)) subset = false, stop = true;
  });
  return subset;
}

bool NSSet::intersectsSet(const Ref<NSSet>& other) const {
  if (!other) return false;
  bool intersects = false;
  enumerateObjectsUsingBlock([&](const Id& o, bool& stop) {
    if (other->containsObject(o)) intersects = true, stop = true;
  });
  return intersects;
}

bool NSSet::isEqualToSet(const Ref<NSSet>& other) const {
  return other && (other.get() == this || (other->count() == count() && isSubsetOfSet(other)));
}

Ref<NSSet> NSSet::setByAddingObject(const Id& object) const {
  requireNonNil(object, "-[NSSet setByAddingObject:]");
  Ref<NSMutableSet> s = NSMutableSet::setWithSet(Ref<NSSet>(const_cast<NSSet*>(this)));
  s->addObject(object);
  return s->copy().as<NSSet>();
}

Ref<NSSet> NSSet::setByAddingObjectsFromSet(const Ref<NSSet>& other) const {
  Ref<NSMutableSet> s = NSMutableSet::setWithSet(Ref<NSSet>(const_cast<NSSet*>(this)));
  s->unionSet(other);
  return s->copy().as<NSSet>();
}

bool NSSet::isEqual(const NSObject* other) const {
  auto* s = dynamic_cast<const NSSet*>(other);
  return s && isEqualToSet(Ref<NSSet>(const_cast<NSSet*>(s)));
}


Id NSSet::copyWithZone(void*) const { return Id(const_cast<NSSet*>(this)); }

Id NSSet::mutableCopyWithZone(void*) const { return NSMutableSet::setWithSet(Ref<NSSet>(const_cast<NSSet*>(this))); }


uint64_t NSSet::countByEnumeratingWithStateObjectsCount(NSFastEnumerationState& state, Id* buffer,
                                                         uint64_t length) const {
  return HB::detail::enumerateStorage(members_, state, buffer, length, [](const auto& entry) -> const Id& { return entry; });
}
