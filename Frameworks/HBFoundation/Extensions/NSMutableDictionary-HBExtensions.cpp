// NSMutableDictionary(HBExtensions): merging nested dictionaries and taking entries out.
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"

#include "HBFoundation/Platform/Foundation/NSException.h"

namespace {

void mergeInto(NSMutableDictionary* target, const Ref<NSDictionary>& source) {
  source->enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& newValue, bool&) {
    const Ref<NSDictionary> newDictionary = newValue.as<NSDictionary>();
    if (!newDictionary) {
      target->setObjectForKey(newValue, key);
      return;
    }
    const Id oldValue = target->objectForKey(key);
    if (!oldValue) {
      target->setObjectForKey(newValue, key);
      return;
    }
    // A dictionary never replaces a value of another kind: settings trees keep what the
    // receiver holds where the two disagree on the shape.
    const Ref<NSDictionary> oldDictionary = oldValue.as<NSDictionary>();
    if (!oldDictionary) return;
    const Ref<NSMutableDictionary> mutableOld = oldValue.as<NSMutableDictionary>();
    HBAssert(mutableOld, "mergeWithDictionary: the value of '%@' must be a mutable dictionary", key);
    mergeInto(mutableOld.get(), newDictionary);
  });
}

}  // namespace

void NSMutableDictionary::mergeWithDictionary(const Ref<NSDictionary>& other) {
  if (!other) return;
  // The copy's nested dictionaries are mutable and shared with no one, so they can be stored
  // as they are and merged into later.
  mergeInto(this, other->deepMutableCopy());
}

Id NSMutableDictionary::popObjectForKey(const Id& key) {
  Id value = objectForKey(key);
  if (value) removeObjectForKey(key);
  return value;
}
