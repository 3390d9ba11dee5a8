// HBDerivedPropertyInstance: the per-object record of one derived property: the cached value,
// its dependency and the valid and calculating flags.
#pragma once

#include "HBFoundation/CoreData/HBDerivedPropertyDependency.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <cstdint>

class HBDerivedPropertyDefinition;
class HBManagedObject;

// 16 bytes: the value and one word holding the dependency pointer with the flags in its low
// bits. Objects are 16-byte aligned, so the low four bits of a dependency's address are free:
// bit 0 valid (the value is calculated and current), bit 1 calculating (a calculation of this
// property on this object is under way); bits 2 and 3 stay zero. A word below 16 holds no
// dependency. A copy retains the value and the dependency and keeps the flags. Owned by its
// managed object, which keeps one per derived property in a vector that never grows, so a
// pointer to a record stays valid until the object frees its derived values.
struct HBDerivedPropertyInstance {
  Id value;

  HBDerivedPropertyInstance() = default;
  HBDerivedPropertyInstance(const HBDerivedPropertyInstance& other);
  HBDerivedPropertyInstance(HBDerivedPropertyInstance&& other) noexcept
      : value(std::move(other.value)), dependencyWord_(std::exchange(other.dependencyWord_, 0)) {}
  HBDerivedPropertyInstance& operator=(const HBDerivedPropertyInstance& other);
  HBDerivedPropertyInstance& operator=(HBDerivedPropertyInstance&& other) noexcept;
  ~HBDerivedPropertyInstance() { setDependency(nullptr); }

  HBDerivedPropertyDependency* dependency() const {
    return reinterpret_cast<HBDerivedPropertyDependency*>(dependencyWord_ & ~kFlagMask);
  }
  bool isValid() const { return dependencyWord_ & kValidFlag; }
  bool isCalculating() const { return dependencyWord_ & kCalculatingFlag; }
  void setValid(bool valid) { setFlag(kValidFlag, valid); }
  void setCalculating(bool calculating) { setFlag(kCalculatingFlag, calculating); }

  // The dependency, made on first use for the definition with `object` as its objects.
  HBDerivedPropertyDependency* ensureDependency(HBManagedObject* object, HBDerivedPropertyDefinition* definition);

private:
  static constexpr uintptr_t kValidFlag = 1;
  static constexpr uintptr_t kCalculatingFlag = 2;
  static constexpr uintptr_t kFlagMask = 15;

  void setFlag(uintptr_t flag, bool on) { dependencyWord_ = on ? (dependencyWord_ | flag) : (dependencyWord_ & ~flag); }
  // Retains the new dependency, releases the old one and keeps the flags.
  void setDependency(HBDerivedPropertyDependency* dependency);

  uintptr_t dependencyWord_ = 0;  // owns (retains) the dependency it points to
};

static_assert(sizeof(HBDerivedPropertyInstance) == 16, "a derived property instance is two words");
