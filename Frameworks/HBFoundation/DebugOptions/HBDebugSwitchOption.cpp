// HBDebugSwitchOption: loading, saving and changing an atomic boolean switch.
#include "HBFoundation/DebugOptions/HBDebugSwitchOption.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSUserDefaults.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDebugSwitchOption, HBDebugStoredOption) {}

HBDebugSwitchOption::HBDebugSwitchOption() = default;
HBDebugSwitchOption::~HBDebugSwitchOption() = default;

Ref<HBDebugSwitchOption> HBDebugSwitchOption::initWithTitleToolTipBooleanTargetDefaultValueDefaultsKeySuffixObserveUserDefaults(
    const QString& title, const QString& toolTip, std::atomic<bool>* target, bool defaultValue,
    const QString& defaultsKeySuffix, bool observeUserDefaults) {
  HBAssert(target, "a switch needs a target variable");
  // Following a stored default without a key to follow is a programming error.
  HBAssert(!observeUserDefaults || !defaultsKeySuffix.isEmpty(), "only an option with a defaults key can follow it");
  initWithTitleToolTipObserveUserDefaults(title, toolTip, observeUserDefaults);
  target_ = target;
  defaultValue_ = defaultValue;
  target_->exchange(defaultValue);
  setDefaultsKeySuffix(defaultsKeySuffix);
  return this;
}

void HBDebugSwitchOption::setCurrentValue(bool value) {
  willChangeOptionValue();
  target_->exchange(value);
  didChangeOptionValue();
}

void HBDebugSwitchOption::loadStateFromUserDefaults(const Ref<NSUserDefaults>& defaults) {
  super::loadStateFromUserDefaults(defaults);
  if (defaultsKey_.isEmpty() || !defaults) return;
  // A stored value of another kind counts by its truth value, as the platform reads booleans.
  const bool stored = defaults->objectForKey(defaultsKey_) ? defaults->boolForKey(defaultsKey_) : defaultValue_;
  target_->exchange(stored);
}

Id HBDebugSwitchOption::kvValue() { return NSNumber::numberWithBool(currentValue()); }

void HBDebugSwitchOption::setKvValue(const Id& value) {
  const Ref<NSNumber> number = value.as<NSNumber>();
  setCurrentValue(number && number->boolValue());
}
