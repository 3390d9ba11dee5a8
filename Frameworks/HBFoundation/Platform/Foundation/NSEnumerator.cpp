// NSEnumerator: a single pass over a snapshot of objects.
#include "HBFoundation/Platform/Foundation/NSEnumerator.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSEnumerator, NSObject) {
  HB_METHOD(b, "nextObject", NSEnumerator, nextObject);
  HB_METHOD(b, "allObjects", NSEnumerator, allObjects);
}

Ref<NSEnumerator> NSEnumerator::enumeratorWithObjectsReverse(std::vector<Id> objects, bool reverse) {
  Ref<NSEnumerator> enumerator = alloc();
  enumerator->objects_ = std::move(objects);
  enumerator->reverse_ = reverse;
  return enumerator;
}

Id NSEnumerator::nextObject() {
  if (next_ >= objects_.size()) return nullptr;
  const size_t index = reverse_ ? objects_.size() - 1 - next_ : next_;
  ++next_;
  return objects_[index];
}

Ref<NSArray> NSEnumerator::allObjects() {
  std::vector<Id> rest;
  rest.reserve(objects_.size() - next_);
  while (Id object = nextObject()) rest.push_back(std::move(object));
  return NSArray::arrayWithVector(std::move(rest));
}

uint64_t NSEnumerator::countByEnumeratingWithStateObjectsCount(NSFastEnumerationState&, Id* buffer,
                                                               uint64_t length) const {
  // Fast enumeration of an enumerator consumes it, as nextObject does; the enumerator is the
  // state, so the receiver changes although the signature (shared by every collection) is const.
  auto* self = const_cast<NSEnumerator*>(this);
  uint64_t filled = 0;
  while (filled < length) {
    Id object = self->nextObject();
    if (!object) break;
    buffer[filled++] = std::move(object);
  }
  return filled;
}
