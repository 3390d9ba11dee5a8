// HBWeakReferenceProxy: the unretained reference and its explicit clearing.
#include "HBFoundation/Collections/HBWeakReferenceProxy.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBWeakReferenceProxy, NSObject) {
  b.property("weakReferencedObject", &HBWeakReferenceProxy::weakReferencedObject);
}

Ref<HBWeakReferenceProxy> HBWeakReferenceProxy::initWithProxiedObject(NSObject* object) {
  object_ = object;
  return this;
}
