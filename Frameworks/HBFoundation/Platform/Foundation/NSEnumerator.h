// NSEnumerator: hands out the objects of a collection one at a time.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <vector>

class NSArray;

// Single pass: nextObject answers each object once, then nil. Fast enumeration continues from
// where nextObject stopped, as on the platform. The enumerators made here walk a snapshot of
// the collection taken when they were made, so changing the collection afterwards neither
// shows in them nor disturbs them. Belongs to one thread.
class NSEnumerator : public NSObject {
  HB_OBJECT(NSEnumerator, NSObject)
public:
  // Over the objects in order, or from last to first with `reverse`.
  static Ref<NSEnumerator> enumeratorWithObjectsReverse(std::vector<Id> objects, bool reverse);

  virtual Id nextObject();    // nil once every object was handed out
  Ref<NSArray> allObjects();  // the objects not yet handed out; afterwards nextObject is nil

  uint64_t countByEnumeratingWithStateObjectsCount(NSFastEnumerationState& state, Id* buffer,
                                                   uint64_t length) const override;

protected:
  NSEnumerator() = default;

private:
  std::vector<Id> objects_;
  bool reverse_ = false;
  size_t next_ = 0;  // how many objects were handed out
};
