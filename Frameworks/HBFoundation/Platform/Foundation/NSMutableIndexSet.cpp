// NSMutableIndexSet: adding and removing indexes and ranges.
#include "HBFoundation/Platform/Foundation/NSMutableIndexSet.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSMutableIndexSet, NSIndexSet) {}

namespace icl = boost::icl;

Ref<NSMutableIndexSet> NSMutableIndexSet::indexSet() { return alloc(); }

void NSMutableIndexSet::addIndex(uint64_t index) { indexes_.add(index); }

void NSMutableIndexSet::addIndexesInRange(uint64_t location, uint64_t length) {
  if (length) indexes_.add(icl::interval<uint64_t>::closed(location, location + length - 1));
}

void NSMutableIndexSet::addIndexes(const Ref<NSIndexSet>& other) {
  if (other) indexes_ += other->indexes_;
}

void NSMutableIndexSet::removeIndex(uint64_t index) { indexes_.subtract(index); }

void NSMutableIndexSet::removeIndexesInRange(uint64_t location, uint64_t length) {
  if (length) indexes_.subtract(icl::interval<uint64_t>::closed(location, location + length - 1));
}

void NSMutableIndexSet::removeAllIndexes() { indexes_.clear(); }

Id NSMutableIndexSet::copyWithZone(void*) const {
  Ref<NSIndexSet> copy = NSIndexSet::indexSet();
  copy->indexes_ = indexes_;
  return copy;
}
