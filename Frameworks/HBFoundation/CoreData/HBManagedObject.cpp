// HBManagedObject: the base, its life cycle and its context.
#include "HBFoundation/CoreData/HBManagedObject.h"

#include "HBFoundation/CoreData/HBDerivedPropertyInstance.h"
#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBManagedObject, NSManagedObject) {}

HBManagedObject::HBManagedObject() = default;
HBManagedObject::~HBManagedObject() = default;

// stub: replaced by its owner (object)
HBEntityDescription* HBManagedObject::hbEntity() const { return nullptr; }
Ref<HBManagedObjectContext> HBManagedObject::hbManagedObjectContext() const { return nullptr; }
bool HBManagedObject::isBeingDeleted() { return _isBeingDeleted; }
bool HBManagedObject::isDisposed() { return !hbManagedObjectContext(); }
bool HBManagedObject::isKeepingLastValues() { return false; }
void HBManagedObject::willBeDeleted() {}
bool HBManagedObject::isDeletable(Ref<NSError>*) { return true; }
void HBManagedObject::clearPManagedObjectContext() {}
void HBManagedObject::freeDerivedValues() {}
