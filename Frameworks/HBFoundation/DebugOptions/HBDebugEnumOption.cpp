// HBDebugEnumOption: loading, saving and changing an atomic integer choice.
#include "HBFoundation/DebugOptions/HBDebugEnumOption.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSUserDefaults.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <vector>

HB_IMPLEMENT_CLASS(HBDebugEnumOption, HBDebugStoredOption) {}

HBDebugEnumOption::HBDebugEnumOption() = default;
HBDebugEnumOption::~HBDebugEnumOption() = default;

Ref<HBDebugEnumOption>
HBDebugEnumOption::initWithTitleToolTipAsSubMenuTargetDefaultValueDefaultsKeySuffixObserveUserDefaultsTitlesAndValues(
    const QString& title, const QString& toolTip, bool asSubMenu, std::atomic<int64_t>* target, int64_t defaultValue,
    const QString& defaultsKeySuffix, bool observeUserDefaults,
    std::initializer_list<std::pair<QString, int32_t>> titlesAndValues) {
  HBAssert(target, "an enumeration needs a target variable");
  HBAssert(!observeUserDefaults || !defaultsKeySuffix.isEmpty(), "only an option with a defaults key can follow it");
  initWithTitleToolTipObserveUserDefaults(title, toolTip, observeUserDefaults);
  asSubMenu_ = asSubMenu;
  target_ = target;
  defaultValue_ = defaultValue;
  target_->exchange(defaultValue);
  setDefaultsKeySuffix(defaultsKeySuffix);
  std::vector<Id> titles, values;
  for (const auto& [choiceTitle, value] : titlesAndValues) {
    titles.push_back(NSString::stringWithString(choiceTitle.isNull() ? u""_qs : choiceTitle));
    values.push_back(NSNumber::numberWithInt(value));
  }
  titles_ = NSArray::arrayWithVector(std::move(titles));
  values_ = NSArray::arrayWithVector(std::move(values));
  return this;
}

Ref<NSArray> HBDebugEnumOption::values() const { return values_; }
Ref<NSArray> HBDebugEnumOption::titles() const { return titles_; }

void HBDebugEnumOption::setCurrentValue(int64_t value) {
  willChangeOptionValue();
  target_->exchange(value);
  didChangeOptionValue();
}

void HBDebugEnumOption::loadStateFromUserDefaults(const Ref<NSUserDefaults>& defaults) {
  super::loadStateFromUserDefaults(defaults);
  if (defaultsKey_.isEmpty() || !defaults) return;
  const int64_t stored = defaults->objectForKey(defaultsKey_) ? defaults->integerForKey(defaultsKey_) : defaultValue_;
  target_->exchange(stored);
}

Id HBDebugEnumOption::kvValue() { return NSNumber::numberWithLongLong(currentValue()); }

void HBDebugEnumOption::setKvValue(const Id& value) {
  const Ref<NSNumber> number = value.as<NSNumber>();
  setCurrentValue(number ? number->longLongValue() : 0);
}
