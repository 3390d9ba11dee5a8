// HBWeakObjectWrapper: a zeroing weak reference to one object, as an object of its own.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

// object() answers nil once the wrapped object is gone. The reference is set only by the
// initialiser, so any thread may read it.
class HBWeakObjectWrapper : public NSObject {
  HB_OBJECT(HBWeakObjectWrapper, NSObject)
public:
  static Ref<HBWeakObjectWrapper> wrapperWithObject(const Id& object);
  Ref<HBWeakObjectWrapper> initWithObject(const Id& object);

  Id object() const { return object_.lock(); }

protected:
  HBWeakObjectWrapper() = default;

private:
  WeakRef<NSObject> object_;
};
