// NSMutableArray(HBExtensions): in-place sorting by descriptors, stack operations, filtering
// and conditional insertion.
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"

#include "HBFoundation/Extensions/NSArray-HBExtensions-Internal.h"

#include <vector>

void NSMutableArray::sortUsingDescriptorsLocaleMapping(const Ref<NSArray>& descriptors, const Id& locale,
                                                       Mapping mapping) {
  if (NS::count(descriptors) == 0 || count() < 2) return;
  replaceContentThroughPrimitives(HB::detail::sortedByDescriptors(vector(), descriptors, locale, mapping));
}

Id NSMutableArray::pop() {
  const uint64_t n = count();
  if (n == 0) return nullptr;
  Id last = objectAtIndex(n - 1);
  removeObjectAtIndex(n - 1);
  return last;
}

Id NSMutableArray::popFirst() {
  if (count() == 0) return nullptr;
  Id first = objectAtIndex(0);
  removeObjectAtIndex(0);
  return first;
}

void NSMutableArray::filter(HB::FunctionRef<bool(const Id&, uint64_t, bool&)> test) {
  const uint64_t n = count();
  std::vector<bool> removing(n, false);
  bool stop = false;
  for (uint64_t i = 0; i < n && !stop; ++i) removing[i] = !test(objectAtIndex(i), i, stop);
  // After the pass, so the block sees the array unchanged; from the end, so indexes hold.
  for (uint64_t i = n; i-- > 0;) {
    if (removing[i]) removeObjectAtIndex(i);
  }
}

void NSMutableArray::insertObjectBeforeObject(const Id& object, const Id& before) {
  const uint64_t index = before ? indexOfObject(before) : kNotFound;
  if (index == kNotFound) {
    addObject(object);
  } else {
    insertObjectAtIndex(object, index);
  }
}

void NSMutableArray::addObjectIfNotNil(const Id& object) {
  if (object) addObject(object);
}
