// HBWeakReferenceProxy: a non-owning reference that its owner clears with dispose().
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

// Not a zeroing weak reference: the object is held without ownership and the pointer is
// NOT cleared when the object dies. The owner guarantees the object outlives the proxy's
// use and calls dispose() before the object may be deallocated; after dispose()
// weakReferencedObject() answers nil. Valid from the initialiser until dispose().
class HBWeakReferenceProxy : public NSObject {
  HB_OBJECT(HBWeakReferenceProxy, NSObject)
public:
  Ref<HBWeakReferenceProxy> initWithProxiedObject(NSObject* object);

  Id weakReferencedObject() override { return Id(object_); }
  void dispose() { object_ = nullptr; }

protected:
  HBWeakReferenceProxy() = default;

private:
  NSObject* object_ = nullptr;  // held without ownership; the owner clears it with dispose()
};
