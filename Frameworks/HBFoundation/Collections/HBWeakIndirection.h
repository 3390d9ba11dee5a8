// HBWeakIndirection: a zeroing weak reference as an object, unwrapped with hb_indirectedObject.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

// Holds its object weakly: hb_indirectedObject() answers nil once the object is gone, and
// nobody is told. Code that keeps either an object or an indirection to it unwraps both
// with HB::hb_indirectedObject(). Any thread may read it; the reference is set only by the
// initialiser.
class HBWeakIndirection : public NSObject {
  HB_OBJECT(HBWeakIndirection, NSObject)
public:
  static Ref<HBWeakIndirection> indirectionWithObject(const Id& object);
  Ref<HBWeakIndirection> initWithIndirectedObject(const Id& object);

  Id hb_indirectedObject() const { return indirectedObject_.lock(); }  // nil once the object is gone

protected:
  HBWeakIndirection() = default;

private:
  WeakRef<NSObject> indirectedObject_;
};

namespace HB {
// The object an object stands for: an indirection's target (nil once gone), any other object
// itself, nil for nil. The every-object form of hb_indirectedObject.
Id hb_indirectedObject(const Id& object);
}  // namespace HB
