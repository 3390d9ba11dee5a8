// HBClassProperty: the process-wide registry of class properties and the lazy value type.
#include "HBFoundation/ValueTypes/HBClassProperty.h"

#include "HBFoundation/Extensions/NSObject-HBExtensions.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"
#include "HBFoundation/ValueTypes/HBValueType.h"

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

Ref<HBClassProperty> HBClassProperty::ClassMethods::classPropertyWithObjectClassNameCreateIfNone(
    NSClass* objectClass, const QString& name, bool create) {
  ClassPropertyTable& shared = table();
  Ref<HBClassProperty> result;
  NSClass* receiver = self();
  shared.queue->synchronouslyDispatchBlock([&] {
    auto byName = shared.byClass.find(objectClass);
    if (byName != shared.byClass.end()) {
      if (auto found = byName->second.find(name); found != byName->second.end()) {
        result = found->second;
        return;
      }
    }
    if (!create) return;
    result = receiver->createInstance().as<HBClassProperty>()->initWithObjectClassName(objectClass, name);
    shared.byClass[objectClass][name] = result;
  });
  return result;
}

Ref<HBClassProperty> HBClassProperty::ClassMethods::classPropertyWithObjectClassNameName(const QString& className,
                                                                                         const QString& name) {
  NSClass* objectClass = NSClassFromString(className);
  if (!objectClass) return nullptr;  // an entry for no class could never be asked for sensibly
  return classPropertyWithObjectClassName(objectClass, name);
}

Ref<HBClassProperty> HBClassProperty::initWithObjectClassName(NSClass* objectClass, const QString& name) {
  if (!super::init()) return nullptr;
  objectClass_ = objectClass;
  objectClassName_ = objectClass ? objectClass->name() : QString();
  name_ = name;
  getterSelector_ = HBSelectorByExtendingKey(name, {}, {});
  setterSelector_ = HBSelectorByExtendingKey(name, "set", ":");
  return this;
}

Ref<HBValueType> HBClassProperty::valueType() {
  std::lock_guard lock(valueTypeLock_);
  if (!isValueTypeValid_) {
    valueType_ = objectClass_ ? objectClass_->classMethods().valueTypeForKey(name_) : nullptr;
    isValueTypeValid_ = true;
  }
  return valueType_;
}

QString HBClassProperty::localizedNameForLanguage(const QString& language) {
  const Ref<HBLocalizer> localizer = objectClass_ ? objectClass_->classMethods().defaultLocalizerForLanguage(language) : nullptr;
  const QString key = objectClassName_ + u".property."_qs + name_;
  return localizer ? localizer->localizedString(key) : key;
}

bool HBClassProperty::isEqual(const NSObject* other) const {
  const auto* property = dynamic_cast<const HBClassProperty*>(other);
  return property && property->objectClass_ == objectClass_ && property->name_ == name_;
}

uint64_t HBClassProperty::hash() const {
  return qHash(name_, 0) ^ (uint64_t(reinterpret_cast<uintptr_t>(objectClass_)) >> 4);
}

QString HBClassProperty::description() const {
  return NS::stringWithFormat(u"%@: objectClass: %@ name: %@"_qs, super::description(), objectClassName_, name_);
}
