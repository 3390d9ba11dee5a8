// NSMutableArray: changing the list in place, with the platform's checks.
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"

#include "HBFoundation/Platform/Foundation/NSCollection-Internal.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <algorithm>

HB_IMPLEMENT_CLASS(NSMutableArray, NSArray) {}

using HB::detail::raiseIndexBeyondBounds;
using HB::detail::requireNonNil;

Ref<NSMutableArray> NSMutableArray::array() { return alloc(); }

Ref<NSMutableArray> NSMutableArray::arrayWithCapacity(uint64_t capacity) {
  Ref<NSMutableArray> a = alloc();
  a->objects_.reserve(capacity);
  return a;
}

Ref<NSMutableArray> NSMutableArray::arrayWithArray(const Ref<NSArray>& array) {
  Ref<NSMutableArray> a = alloc();
  if (array) a->objects_ = array->vector();
  return a;
}

void NSMutableArray::addObject(const Id& object) {
  requireNonNil(object, "-[NSMutableArray addObject:]");
  objects_.push_back(object);
}

void NSMutableArray::insertObjectAtIndex(const Id& object, uint64_t index) {
  requireNonNil(object, "-[NSMutableArray insertObject:atIndex:]");
  if (index > objects_.size()) raiseIndexBeyondBounds("-[NSMutableArray insertObject:atIndex:]", index, objects_.size());
  objects_.insert(objects_.begin() + std::ptrdiff_t(index), object);
}

void NSMutableArray::removeObjectAtIndex(uint64_t index) {
  if (index >= objects_.size()) raiseIndexBeyondBounds("-[NSMutableArray removeObjectAtIndex:]", index, objects_.size());
  Id removed = std::move(objects_[index]);  // released after the array is consistent again
  objects_.erase(objects_.begin() + std::ptrdiff_t(index));
}

void NSMutableArray::replaceObjectAtIndexWithObject(uint64_t index, const Id& object) {
  requireNonNil(object, "-[NSMutableArray replaceObjectAtIndex:withObject:]");
  if (index >= objects_.size()) {
    raiseIndexBeyondBounds("-[NSMutableArray replaceObjectAtIndex:withObject:]", index, objects_.size());
  }
  Id old = std::exchange(objects_[index], object);
}

void NSMutableArray::removeLastObject() {
  const uint64_t n = count();
  if (n == 0) raiseIndexBeyondBounds("-[NSMutableArray removeLastObject]", 0, 0);
  removeObjectAtIndex(n - 1);
}

// The operations below go through the primitives (count, objectAtIndex, addObject,
// insertObjectAtIndex, removeObjectAtIndex, replaceObjectAtIndexWithObject) and never touch
// objects_, so a subclass keeping its elements elsewhere (a weak array) stays consistent.

void NSMutableArray::removeObject(const Id& object) {
  if (!object) return;
  // From the end, so the indexes still to visit do not move.
  for (uint64_t i = count(); i-- > 0;) {
    if (NS::isEqual(objectAtIndex(i), object)) removeObjectAtIndex(i);
  }
}

void NSMutableArray::removeObjectIdenticalTo(const Id& object) {
  for (uint64_t i = count(); i-- > 0;) {
    if (objectAtIndex(i) == object) removeObjectAtIndex(i);
  }
}

void NSMutableArray::removeAllObjects() {
  // Last first: each removal is then O(1) for vector storage.
  for (uint64_t i = count(); i-- > 0;) removeObjectAtIndex(i);
}

void NSMutableArray::addObjectsFromArray(const Ref<NSArray>& array) {
  if (!array) return;
  const std::vector<Id> added = array->vector();  // the array may be the receiver itself
  for (const Id& object : added) addObject(object);
}

void NSMutableArray::setArray(const Ref<NSArray>& array) {
  replaceContentThroughPrimitives(array ? array->vector() : std::vector<Id>());
}

void NSMutableArray::replaceContentThroughPrimitives(std::vector<Id> objects) {
  for (const Id& o : objects) requireNonNil(o, "-[NSMutableArray setArray:]");
  const uint64_t n = objects.size();
  for (uint64_t i = count(); i-- > n;) removeObjectAtIndex(i);
  const uint64_t kept = count();
  for (uint64_t i = 0; i < kept; ++i) replaceObjectAtIndexWithObject(i, objects[i]);
  for (uint64_t i = kept; i < n; ++i) addObject(objects[i]);
}

void NSMutableArray::exchangeObjectAtIndexWithObjectAtIndex(uint64_t a, uint64_t b) {
  const uint64_t n = count();
  if (a >= n) raiseIndexBeyondBounds("-[NSMutableArray exchangeObjectAtIndex:withObjectAtIndex:]", a, n);
  if (b >= n) raiseIndexBeyondBounds("-[NSMutableArray exchangeObjectAtIndex:withObjectAtIndex:]", b, n);
  if (a == b) return;
  const Id first = objectAtIndex(a);
  replaceObjectAtIndexWithObject(a, objectAtIndex(b));
  replaceObjectAtIndexWithObject(b, first);
}

void NSMutableArray::sortUsingComparator(HB::FunctionRef<NSComparisonResult(const Id&, const Id&)> cmp) {
  std::vector<Id> sorted = vector();
  std::stable_sort(sorted.begin(), sorted.end(), [&](const Id& a, const Id& b) { return cmp(a, b) == NSOrderedAscending; });
  replaceContentThroughPrimitives(std::move(sorted));
}

Id NSMutableArray::copyWithZone(void*) const { return NSArray::arrayWithVector(vector()); }
