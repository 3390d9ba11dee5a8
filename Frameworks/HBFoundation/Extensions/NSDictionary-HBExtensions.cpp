// NSDictionary(HBExtensions): the block family on a dictionary's values.
#include "HBFoundation/Platform/Foundation/NSDictionary.h"

#include "HBFoundation/Platform/Foundation/NSMutableArray.h"

bool NSDictionary::all(HB::FunctionRef<bool(const Id&)> test) const {
  return !any([&](const Id& value) { return !test(value); });
}

bool NSDictionary::any(HB::FunctionRef<bool(const Id&)> test) const { return bool(match(test)); }

Id NSDictionary::match(HB::FunctionRef<bool(const Id&)> test) const {
  Id found;
  enumerateKeysAndObjectsUsingBlock([&](const Id&, const Id& value, bool& stop) {
    if (test(value)) found = value, stop = true;
  });
  return found;
}

Ref<NSMutableArray> NSDictionary::select(HB::FunctionRef<bool(const Id&)> test) const {
  Ref<NSMutableArray> result = NSMutableArray::arrayWithCapacity(count());
  enumerateKeysAndObjectsUsingBlock([&](const Id&, const Id& value, bool&) {
    if (test(value)) result->addObject(value);
  });
  return result;
}
