// HBDebugStoredOption: saving and removing an option's state in the user defaults.
#include "HBFoundation/DebugOptions/HBDebugStoredOption.h"

#include "HBFoundation/Platform/Foundation/NSUserDefaults.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDebugStoredOption, HBDebugOption) {}

HBDebugStoredOption::HBDebugStoredOption() = default;
HBDebugStoredOption::~HBDebugStoredOption() = default;

Ref<NSUserDefaults> HBDebugStoredOption::userDefaults() const { return userDefaults_; }

void HBDebugStoredOption::setUserDefaults(const Ref<NSUserDefaults>& defaults) { userDefaults_ = defaults; }

void HBDebugStoredOption::setDefaultsKeySuffix(const QString& suffix) {
  defaultsKey_ = suffix.isEmpty() ? QString() : defaultsKeyForDebugOptionName(suffix);
}

void HBDebugStoredOption::saveState() {
  if (defaultsKey_.isEmpty() || !userDefaults_) return;
  userDefaults_->setObjectForKey(kvValue(), defaultsKey_);
  userDefaults_->synchronize();
}

void HBDebugStoredOption::removeStateFromUserDefaults(const Ref<NSUserDefaults>& defaults) {
  if (!defaultsKey_.isEmpty() && defaults) defaults->removeObjectForKey(defaultsKey_);
}
