// HBDerivedPropertyInstance: copying the record and making its dependency.
#include "HBFoundation/CoreData/HBDerivedPropertyInstance.h"

#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/Platform/Foundation/NSException.h"

HBDerivedPropertyInstance::HBDerivedPropertyInstance(const HBDerivedPropertyInstance& other) : value(other.value) {
  setDependency(other.dependency());
  dependencyWord_ |= other.dependencyWord_ & kFlagMask;
}

HBDerivedPropertyInstance& HBDerivedPropertyInstance::operator=(const HBDerivedPropertyInstance& other) {
  if (this == &other) return *this;
  value = other.value;
  setDependency(other.dependency());
  dependencyWord_ = (dependencyWord_ & ~kFlagMask) | (other.dependencyWord_ & kFlagMask);
  return *this;
}

HBDerivedPropertyInstance& HBDerivedPropertyInstance::operator=(HBDerivedPropertyInstance&& other) noexcept {
  if (this == &other) return *this;
  value = std::move(other.value);
  setDependency(nullptr);
  dependencyWord_ = std::exchange(other.dependencyWord_, 0);
  return *this;
}

void HBDerivedPropertyInstance::setDependency(HBDerivedPropertyDependency* dependency) {
  HBDerivedPropertyDependency* old = this->dependency();
  if (old == dependency) return;
  const auto address = reinterpret_cast<uintptr_t>(dependency);
  HBAssert((address & kFlagMask) == 0, "a dependency at %p is not 16-byte aligned", static_cast<void*>(dependency));
  if (dependency) dependency->retain();
  dependencyWord_ = address | (dependencyWord_ & kFlagMask);
  if (old) old->release();
}

HBDerivedPropertyDependency* HBDerivedPropertyInstance::ensureDependency(HBManagedObject* object,
                                                                          HBDerivedPropertyDefinition* definition) {
  if (HBDerivedPropertyDependency* existing = dependency()) return existing;
  const Ref<HBDerivedPropertyDependency> made = HBDerivedPropertyDependency::alloc()->initWithProperty(definition);
  made->setObjects(Id(object));  // one object is an enumerable of itself
  setDependency(made.get());
  return made.get();
}
