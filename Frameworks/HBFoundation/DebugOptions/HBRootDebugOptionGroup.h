// HBRootDebugOptionGroup: the root of the debug option tree, one sub-group per component.
#pragma once

#include "HBFoundation/DebugOptions/HBDebugOptionGroup.h"

// The application makes it once at start and keeps it: making it makes every sub-group and
// option and loads all stored states into the variables.
class HBRootDebugOptionGroup : public HBDebugOptionGroup {
  HB_OBJECT(HBRootDebugOptionGroup, HBDebugOptionGroup)
public:
  struct ClassMethods : HBDebugOptionGroup::ClassMethods {
    // A root group without a suite, loaded from the given defaults.
    Ref<HBRootDebugOptionGroup> createRootGroupWithUserDefaults(const Ref<NSUserDefaults>& defaults);
    Ref<HBRootDebugOptionGroup> createRootGroup();  // from the standard user defaults
  };
  using HBDebugOptionGroup::removeStateFromUserDefaults;
  // Removes every option's stored state from the standard user defaults; variables keep their values.
  void removeStateFromUserDefaults();

protected:
  HBRootDebugOptionGroup() = default;
};
