// HBSortDescriptor: reading an object's value under the descriptor's classes.
#include "HBFoundation/TreeController/HBSortDescriptor.h"

#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSKeyPath.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBSortDescriptor, NSObject) {
  b.property("keyPath", &HBSortDescriptor::keyPath);
  b.property("ascending", &HBSortDescriptor::ascending);
  b.property("objectClasses", &HBSortDescriptor::objectClasses);
}

Ref<HBSortDescriptor> HBSortDescriptor::sortDescriptorWithKeyPathAscending(const QString& keyPath, bool ascending) {
  return alloc()->initWithKeyPathAscendingObjectClasses(keyPath, ascending, nullptr);
}

Ref<HBSortDescriptor> HBSortDescriptor::sortDescriptorWithKeyPathAscendingObjectClasses(const QString& keyPath,
                                                                                       bool ascending,
                                                                                       const Ref<NSSet>& objectClasses) {
  return alloc()->initWithKeyPathAscendingObjectClasses(keyPath, ascending, objectClasses);
}

Ref<HBSortDescriptor> HBSortDescriptor::initWithKeyPathAscendingObjectClasses(const QString& keyPath, bool ascending,
                                                                              const Ref<NSSet>& objectClasses) {
  keyPath_ = NSKeyPath::keyPathWithString(keyPath);
  ascending_ = ascending;
  objectClasses_ = objectClasses ? objectClasses->copy().as<NSSet>() : nullptr;
  return this;
}

QString HBSortDescriptor::keyPath() const { return keyPath_ ? keyPath_->string() : QString(); }

bool HBSortDescriptor::isObjectInClasses(const Id& object) const {
  if (!objectClasses_) return true;
  if (!object) return false;
  return objectClasses_->any([&](const Id& cls) {
    auto* objectClass = dynamic_cast<const NSClass*>(cls.get());
    return objectClass && object->isKindOfClass(objectClass);
  });
}

Id HBSortDescriptor::valueForObject(const Id& object) const {
  if (!object || !isObjectInClasses(object)) return nullptr;
  return keyPath_ ? keyPath_->valueForObject(object) : object;
}

QString HBSortDescriptor::description() const {
  return NS::stringWithFormat(u"%@ keyPath: %@ ascending: %d objectClasses:%@"_qs, super::description(), keyPath(),
                              int(ascending_), objectClasses_);
}
