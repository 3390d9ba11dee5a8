// NSMutableArray: changing the list in place, with the platform's checks.
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"

#include "HBFoundation/Platform/Foundation/NSCollection-Internal.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <algorithm>
#include <iterator>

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
  if (objects_.empty()) raiseIndexBeyondBounds("-[NSMutableArray removeLastObject]", 0, 0);
  removeObjectAtIndex(objects_.size() - 1);
}

void NSMutableArray::removeObject(const Id& object) {
  if (!object) return;
  std::vector<Id> removed;  // released after the array is consistent again
  auto keep = std::stable_partition(objects_.begin(), objects_.end(), [&](const Id& o) { return !NS::isEqual(o, object); });
  std::move(keep, objects_.end(), std::back_inserter(removed));
  objects_.erase(keep, objects_.end());
}

void NSMutableArray::removeObjectIdenticalTo(const Id& object) {
  std::vector<Id> removed;
  auto keep = std::stable_partition(objects_.begin(), objects_.end(), [&](const Id& o) { return o != object; });
  std::move(keep, objects_.end(), std::back_inserter(removed));
  objects_.erase(keep, objects_.end());
}

void NSMutableArray::removeAllObjects() {
  std::vector<Id> removed = std::move(objects_);
  objects_.clear();
}

void NSMutableArray::addObjectsFromArray(const Ref<NSArray>& array) {
  if (!array) return;
  std::vector<Id> added = array->vector();  // the array may be the receiver itself
  objects_.insert(objects_.end(), added.begin(), added.end());
}

void NSMutableArray::setArray(const Ref<NSArray>& array) {
  std::vector<Id> replacement = array ? array->vector() : std::vector<Id>();
  std::swap(objects_, replacement);
}

void NSMutableArray::exchangeObjectAtIndexWithObjectAtIndex(uint64_t a, uint64_t b) {
  const uint64_t n = objects_.size();
  if (a >= n) raiseIndexBeyondBounds("-[NSMutableArray exchangeObjectAtIndex:withObjectAtIndex:]", a, n);
  if (b >= n) raiseIndexBeyondBounds("-[NSMutableArray exchangeObjectAtIndex:withObjectAtIndex:]", b, n);
  std::swap(objects_[a], objects_[b]);
}

void NSMutableArray::sortUsingComparator(HB::FunctionRef<NSComparisonResult(const Id&, const Id&)> cmp) {
  std::stable_sort(objects_.begin(), objects_.end(), [&](const Id& a, const Id& b) { return cmp(a, b) == NSOrderedAscending; });
}

Id NSMutableArray::copyWithZone(void*) const { return NSArray::arrayWithVector(objects_); }
