// HBWeakIndirection: storing and loading the weak reference.
#include "HBFoundation/Collections/HBWeakIndirection.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBWeakIndirection, NSObject) {
  b.property("hb_indirectedObject", &HBWeakIndirection::hb_indirectedObject);
}

Ref<HBWeakIndirection> HBWeakIndirection::indirectionWithObject(const Id& object) {
  return alloc()->initWithIndirectedObject(object);
}

Ref<HBWeakIndirection> HBWeakIndirection::initWithIndirectedObject(const Id& object) {
  indirectedObject_ = WeakRef<NSObject>(object);
  return this;
}

namespace HB {

Id hb_indirectedObject(const Id& object) {
  if (auto* indirection = dynamic_cast<const HBWeakIndirection*>(object.get())) return indirection->hb_indirectedObject();
  return object;
}

}  // namespace HB
