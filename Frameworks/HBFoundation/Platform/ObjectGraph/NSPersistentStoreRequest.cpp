// NSPersistentStoreRequest: request type and affected stores.
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreRequest.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSPersistentStoreRequest, NSObject) {
  b.property("affectedStores", &NSPersistentStoreRequest::affectedStores,
             &NSPersistentStoreRequest::setAffectedStores);
}

NSPersistentStoreRequest::NSPersistentStoreRequest() = default;
NSPersistentStoreRequest::~NSPersistentStoreRequest() = default;

Ref<NSPersistentStoreRequest> NSPersistentStoreRequest::init() {
  if (!super::init()) return nullptr;
  return this;
}

void NSPersistentStoreRequest::setAffectedStores(const Ref<NSArray>& stores) {
  affectedStores_ = stores ? Ref<NSArray>(stores->copy().as<NSArray>()) : nullptr;
}

void NSPersistentStoreRequest::copySettingsTo(NSPersistentStoreRequest* copy) const {
  copy->affectedStores_ = affectedStores_;
}

Id NSPersistentStoreRequest::copyWithZone(void*) const {
  Ref<NSPersistentStoreRequest> copy = NSPersistentStoreRequest::alloc()->init();
  copySettingsTo(copy.get());
  return copy;
}

Ref<NSArray> NSPersistentStoreRequest::affectedStores() const { return affectedStores_; }
