// HBDebugOptionSubGroup: makes its group from a class and passes state to it.
#include "HBFoundation/DebugOptions/HBDebugOptionSubGroup.h"

#include "HBFoundation/DebugOptions/HBDebugOptionGroup.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDebugOptionSubGroup, HBDebugOption) {}

HBDebugOptionSubGroup::HBDebugOptionSubGroup() = default;
HBDebugOptionSubGroup::~HBDebugOptionSubGroup() = default;

Ref<HBDebugOptionSubGroup> HBDebugOptionSubGroup::initWithTitleToolTipSubGroupUserDefaultsSuiteName(
    const QString& title, const QString& toolTip, NSClass* groupClass, const QString& suiteName) {
  HBAssert(groupClass && groupClass->isSubclassOfClass(HBDebugOptionGroup::classObject()),
           "%@ is no debug option group class", NSStringFromClass(groupClass));
  initWithTitleToolTipObserveUserDefaults(title, toolTip, false);
  const Ref<HBDebugOptionGroup> group = groupClass->createInstance().as<HBDebugOptionGroup>();
  HBAssert(group, "%@ cannot be made", NSStringFromClass(groupClass));
  subGroup_ = group->initWithUserDefaultsSuiteName(suiteName);
  return this;
}

Ref<HBDebugOptionGroup> HBDebugOptionSubGroup::subGroup() const { return subGroup_; }

void HBDebugOptionSubGroup::loadStateFromUserDefaults(const Ref<NSUserDefaults>& defaults) {
  super::loadStateFromUserDefaults(defaults);
  subGroup_->loadStateFromUserDefaults(defaults);
}

void HBDebugOptionSubGroup::removeStateFromUserDefaults(const Ref<NSUserDefaults>& defaults) {
  subGroup_->removeStateFromUserDefaults(defaults);
}
