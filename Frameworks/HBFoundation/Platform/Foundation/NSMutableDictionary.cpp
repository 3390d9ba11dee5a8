// NSMutableDictionary: changing entries in place.
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSMutableDictionary, NSDictionary) {}

Ref<NSMutableDictionary> NSMutableDictionary::dictionary() { return alloc(); }

Ref<NSMutableDictionary> NSMutableDictionary::dictionaryWithDictionary(const Ref<NSDictionary>& other) {
  Ref<NSMutableDictionary> d = alloc();
  d->addEntriesFromDictionary(other);
  return d;
}

void NSMutableDictionary::setObjectForKey(const Id& object, const Id& key) { insertEntry(key, object); }

void NSMutableDictionary::removeObjectForKey(const Id& key) {
  if (!key) return;
  auto it = entries_.find(key);
  if (it == entries_.end()) return;
  auto removed = std::move(*it);  // released after the map is consistent again
  entries_.erase(it);
}

void NSMutableDictionary::removeAllObjects() {
  if (!usesOwnStorage()) {  // a subclass's entries live in its own storage: through its primitive
    const Ref<NSArray> keys = allKeys();  // held: a range-for over a temporary would dangle
    for (const Id& key : *keys) removeObjectForKey(key);
    return;
  }
  HB::detail::DictionaryStorage removed;
  std::swap(removed, entries_);
}

void NSMutableDictionary::addEntriesFromDictionary(const Ref<NSDictionary>& other) {
  if (!other || other.get() == this) return;
  other->enumerateKeysAndObjectsUsingBlock([&](const Id& k, const Id& v, bool&) { setObjectForKey(v, k); });
}

void NSMutableDictionary::setDictionary(const Ref<NSDictionary>& other) {
  if (other.get() == this) return;
  Ref<NSDictionary> keep = other;  // the other may be held only by the receiver
  removeAllObjects();
  addEntriesFromDictionary(keep);
}

void NSMutableDictionary::removeObjectsForKeys(const Ref<NSArray>& keys) {
  if (!keys) return;
  for (const Id& k : *keys) removeObjectForKey(k);
}

Id NSMutableDictionary::copyWithZone(void*) const { return NSDictionary::dictionaryWithDictionary(Ref<NSDictionary>(const_cast<NSMutableDictionary*>(this))); }
