// HBWeakIndirection, HBWeakObjectWrapper, HBWeakReferenceProxy: which references empty when
// their object dies, and unwrapping with hb_indirectedObject.
#include "HBFoundation/Collections/HBWeakIndirection.h"
#include "HBFoundation/Collections/HBWeakObjectWrapper.h"
#include "HBFoundation/Collections/HBWeakReferenceProxy.h"

#include <gtest/gtest.h>

namespace {

TEST(HBWeakReference, IndirectionAndWrapperEmptyWhenTheObjectDies) {
  Ref<NSObject> object = NSObject::alloc();
  Ref<HBWeakIndirection> indirection = HBWeakIndirection::indirectionWithObject(object);
  Ref<HBWeakObjectWrapper> wrapper = HBWeakObjectWrapper::wrapperWithObject(object);
  EXPECT_EQ(indirection->hb_indirectedObject(), Id(object));
  EXPECT_EQ(wrapper->object(), Id(object));
  EXPECT_EQ(indirection->valueForKey(u"hb_indirectedObject"_qs), Id(object));

  object = nullptr;  // neither keeps it alive
  EXPECT_FALSE(indirection->hb_indirectedObject());
  EXPECT_FALSE(wrapper->object());
}

TEST(HBWeakReference, IndirectedObjectUnwrapsIndirectionsOnly) {
  Ref<NSObject> object = NSObject::alloc();
  EXPECT_EQ(HB::hb_indirectedObject(object), Id(object));
  EXPECT_FALSE(HB::hb_indirectedObject(nullptr));
  Ref<HBWeakIndirection> indirection = HBWeakIndirection::indirectionWithObject(object);
  EXPECT_EQ(HB::hb_indirectedObject(indirection), Id(object));
  object = nullptr;
  EXPECT_FALSE(HB::hb_indirectedObject(indirection));
}

TEST(HBWeakReference, ProxyHoldsWithoutOwningUntilDisposed) {
  Ref<NSObject> object = NSObject::alloc();
  const uint32_t retainsBefore = object->retainCount();
  Ref<HBWeakReferenceProxy> proxy = HBWeakReferenceProxy::alloc()->initWithProxiedObject(object.get());
  EXPECT_EQ(object->retainCount(), retainsBefore);
  EXPECT_EQ(proxy->weakReferencedObject(), Id(object));
  proxy->dispose();
  EXPECT_FALSE(proxy->weakReferencedObject());
}

}  // namespace
