// HBDebugTextOption: loading, saving and changing a text variable.
#include "HBFoundation/DebugOptions/HBDebugTextOption.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSUserDefaults.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDebugTextOption, HBDebugStoredOption) {}

HBDebugTextOption::HBDebugTextOption() = default;
HBDebugTextOption::~HBDebugTextOption() = default;

Ref<HBDebugTextOption> HBDebugTextOption::initWithTitleToolTipStringTargetDefaultsKeySuffixObserveUserDefaults(
    const QString& title, const QString& toolTip, QString* target, const QString& defaultsKeySuffix,
    bool observeUserDefaults) {
  HBAssert(target, "a text option needs a target variable");
  HBAssert(!observeUserDefaults || !defaultsKeySuffix.isEmpty(), "only an option with a defaults key can follow it");
  initWithTitleToolTipObserveUserDefaults(title, toolTip, observeUserDefaults);
  target_ = target;
  *target_ = QString();
  setDefaultsKeySuffix(defaultsKeySuffix);
  return this;
}

void HBDebugTextOption::setCurrentValue(const QString& value) {
  willChangeOptionValue();
  *target_ = value;
  didChangeOptionValue();
}

void HBDebugTextOption::loadStateFromUserDefaults(const Ref<NSUserDefaults>& defaults) {
  super::loadStateFromUserDefaults(defaults);
  if (defaultsKey_.isEmpty() || !defaults) return;
  // Only a stored string counts; anything else reads as nil.
  const Ref<NSString> stored = defaults->objectForKey(defaultsKey_).as<NSString>();
  *target_ = stored ? stored->description() : QString();
}

Id HBDebugTextOption::kvValue() { return NSString::stringWithString(currentValue()); }

void HBDebugTextOption::setKvValue(const Id& value) {
  const Ref<NSString> string = value.as<NSString>();
  setCurrentValue(string ? string->description() : QString());
}
