// HBClassProperty: the process-wide table of class properties.
#include "HBFoundation/CoreData/HBClassProperty.h"

#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <unordered_map>

HB_IMPLEMENT_CLASS(HBClassProperty, NSObject) {}

namespace {

struct ClassPropertyTable {
  Ref<HBSerialDispatchQueue> queue = HBDispatchQueue::serialDispatchQueueWithLabel(u"HBClassProperty"_qs);
  std::unordered_map<const NSClass*, std::unordered_map<QString, Ref<HBClassProperty>>> byClass;  // only on queue
};

ClassPropertyTable& table() {
  static ClassPropertyTable* const shared = new ClassPropertyTable;  // lives for the process
  return *shared;
}

}  // namespace

Ref<HBClassProperty> HBClassProperty::ClassMethods::classPropertyWithObjectClassName(NSClass* objectClass,
                                                                                     const QString& name) {
  ClassPropertyTable& shared = table();
  Ref<HBClassProperty> result;
  NSClass* receiver = self();
  shared.queue->synchronouslyDispatchBlock([&] {
    Ref<HBClassProperty>& entry = shared.byClass[objectClass][name];
    if (!entry) entry = receiver->createInstance().as<HBClassProperty>()->initWithObjectClassName(objectClass, name);
    result = entry;
  });
  return result;
}

Ref<HBClassProperty> HBClassProperty::initWithObjectClassName(NSClass* objectClass, const QString& name) {
  if (!super::init()) return nullptr;
  objectClass_ = objectClass;
  name_ = name;
  return this;
}

bool HBClassProperty::isEqual(const NSObject* other) const {
  const auto* property = dynamic_cast<const HBClassProperty*>(other);
  return property && property->objectClass_ == objectClass_ && property->name_ == name_;
}

uint64_t HBClassProperty::hash() const {
  return qHash(name_, 0) ^ (uint64_t(reinterpret_cast<uintptr_t>(objectClass_)) >> 4);
}

QString HBClassProperty::description() const {
  return NS::stringWithFormat(u"%@.%@"_qs, objectClass_ ? objectClass_->name() : QString(), name_);
}
