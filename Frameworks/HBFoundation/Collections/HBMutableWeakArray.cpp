// HBMutableWeakArray: slots of weak indirections, the mutation counter and compaction.
#include "HBFoundation/Collections/HBMutableWeakArray.h"

#include "HBFoundation/Collections/HBWeakIndirection.h"
#include "HBFoundation/Platform/Foundation/NSCollection-Internal.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBMutableWeakArray, NSMutableArray) {
  b.property("allObjects", &HBMutableWeakArray::allObjects);
}

using HB::detail::raiseIndexBeyondBounds;

Ref<HBMutableWeakArray> HBMutableWeakArray::array() { return alloc()->init(); }

Ref<HBMutableWeakArray> HBMutableWeakArray::arrayWithCapacity(uint64_t capacity) {
  return alloc()->initWithCapacity(capacity);
}

Ref<HBMutableWeakArray> HBMutableWeakArray::arrayWithArray(const Ref<NSArray>& array) {
  return alloc()->initWithObjects(array ? array->vector() : std::vector<Id>());
}

Ref<HBMutableWeakArray> HBMutableWeakArray::initWithCapacity(uint64_t capacity) {
  _impl.reserve(capacity);
  return this;
}

Ref<HBMutableWeakArray> HBMutableWeakArray::initWithObjects(const std::vector<Id>& objects) {
  _impl.reserve(objects.size());
  for (const Id& object : objects) _impl.push_back(slotFor(object, "-[HBMutableWeakArray initWithObjects:count:]"));
  return this;
}

Ref<HBWeakIndirection> HBMutableWeakArray::slotFor(const Id& object, const char* operation) const {
  HB::detail::requireNonNil(object, operation);
  return HBWeakIndirection::indirectionWithObject(object);
}

Id HBMutableWeakArray::objectAtIndex(uint64_t index) const {
  if (index >= _impl.size()) raiseIndexBeyondBounds("-[HBMutableWeakArray objectAtIndex:]", index, _impl.size());
  Id object = _impl[index]->hb_indirectedObject();
  return object ? object : Id(NSNull::null());
}

void HBMutableWeakArray::addObject(const Id& object) {
  Ref<HBWeakIndirection> slot = slotFor(object, "-[HBMutableWeakArray addObject:]");
  wasMutated();
  _impl.push_back(std::move(slot));
}

void HBMutableWeakArray::insertObjectAtIndex(const Id& object, uint64_t index) {
  Ref<HBWeakIndirection> slot = slotFor(object, "-[HBMutableWeakArray insertObject:atIndex:]");
  if (index > _impl.size()) raiseIndexBeyondBounds("-[HBMutableWeakArray insertObject:atIndex:]", index, _impl.size());
  wasMutated();
  _impl.insert(_impl.begin() + std::ptrdiff_t(index), std::move(slot));
}

void HBMutableWeakArray::removeObjectAtIndex(uint64_t index) {
  if (index >= _impl.size()) raiseIndexBeyondBounds("-[HBMutableWeakArray removeObjectAtIndex:]", index, _impl.size());
  wasMutated();
  _impl.erase(_impl.begin() + std::ptrdiff_t(index));
}

void HBMutableWeakArray::replaceObjectAtIndexWithObject(uint64_t index, const Id& object) {
  Ref<HBWeakIndirection> slot = slotFor(object, "-[HBMutableWeakArray replaceObjectAtIndex:withObject:]");
  if (index >= _impl.size()) {
    raiseIndexBeyondBounds("-[HBMutableWeakArray replaceObjectAtIndex:withObject:]", index, _impl.size());
  }
  wasMutated();
  _impl[index] = std::move(slot);
}

Ref<NSArray> HBMutableWeakArray::allObjects() const {
  std::vector<Id> live;
  live.reserve(_impl.size());
  for (const Ref<HBWeakIndirection>& slot : _impl) {
    if (Id object = slot->hb_indirectedObject()) live.push_back(std::move(object));
  }
  return NSArray::arrayWithVector(std::move(live));
}

void HBMutableWeakArray::compact() {
  wasMutated();
  // From the last slot to the first, so the indexes still to visit do not move.
  for (uint64_t i = _impl.size(); i-- > 0;) {
    if (!_impl[i]->hb_indirectedObject()) _impl.erase(_impl.begin() + std::ptrdiff_t(i));
  }
}

HBMutableWeakArray::const_iterator::const_iterator(const HBMutableWeakArray* array, bool atEnd)
    : array_(array), atEnd_(atEnd) {
  if (atEnd_) return;
  array_->_mutationCount = 0;
  loadLive();
}

void HBMutableWeakArray::const_iterator::loadLive() {
  for (; index_ < array_->_impl.size(); ++index_) {
    current_ = array_->_impl[index_]->hb_indirectedObject();
    if (current_) return;
  }
  current_ = nullptr;
  atEnd_ = true;
}

HBMutableWeakArray::const_iterator& HBMutableWeakArray::const_iterator::operator++() {
  if (array_->_mutationCount != 0) {
    NSException::raiseFormat(NSGenericException, u"*** Collection %@ was mutated while being enumerated."_qs,
                             Id(const_cast<HBMutableWeakArray*>(array_)));
  }
  ++index_;
  loadLive();
  return *this;
}
