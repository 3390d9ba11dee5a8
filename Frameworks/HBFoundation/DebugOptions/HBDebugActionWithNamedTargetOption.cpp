// HBDebugActionWithNamedTargetOption: the kept values of a named-target action.
#include "HBFoundation/DebugOptions/HBDebugActionWithNamedTargetOption.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDebugActionWithNamedTargetOption, HBDebugOption) {
  b.property("observableName", &HBDebugActionWithNamedTargetOption::observableName);
  b.property("keyPath", &HBDebugActionWithNamedTargetOption::keyPath);
  b.property("selectorName", &HBDebugActionWithNamedTargetOption::selectorName);
}

HBDebugActionWithNamedTargetOption::HBDebugActionWithNamedTargetOption() = default;
HBDebugActionWithNamedTargetOption::~HBDebugActionWithNamedTargetOption() = default;

Ref<HBDebugActionWithNamedTargetOption>
HBDebugActionWithNamedTargetOption::initWithTitleToolTipObservableNameKeyPathSelectorNameOptions(
    const QString& title, const QString& toolTip, const QString& observableName, const QString& keyPath,
    const QString& selectorName, const Ref<NSDictionary>& options) {
  initWithTitleToolTipObserveUserDefaults(title, toolTip, false);
  observableName_ = observableName;
  keyPath_ = keyPath;
  selectorName_ = selectorName;
  // Copied, so that a mutable dictionary changed later does not change the action.
  options_ = options ? NSDictionary::dictionaryWithDictionary(options) : nullptr;
  return this;
}

Ref<NSDictionary> HBDebugActionWithNamedTargetOption::options() const { return options_; }
