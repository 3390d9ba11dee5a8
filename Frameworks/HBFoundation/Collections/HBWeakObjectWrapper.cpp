// HBWeakObjectWrapper: storing and loading the weak reference.
#include "HBFoundation/Collections/HBWeakObjectWrapper.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBWeakObjectWrapper, NSObject) { b.property("object", &HBWeakObjectWrapper::object); }

Ref<HBWeakObjectWrapper> HBWeakObjectWrapper::wrapperWithObject(const Id& object) {
  return alloc()->initWithObject(object);
}

Ref<HBWeakObjectWrapper> HBWeakObjectWrapper::initWithObject(const Id& object) {
  object_ = WeakRef<NSObject>(object);
  return this;
}
