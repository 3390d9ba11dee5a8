// HBDebugSwitchOption: an on/off debug option bound to an atomic boolean.
#pragma once

#include "HBFoundation/DebugOptions/HBDebugOption.h"

#include <atomic>

// Stored as a boolean under its defaults key. The target is written with atomic exchanges, so
// components read it from any thread without a lock.
class HBDebugSwitchOption : public HBDebugOption {
  HB_OBJECT(HBDebugSwitchOption, HBDebugOption)
public:
  // Writes the default into the target at once; no suffix, no defaults key (nothing stored).
  Ref<HBDebugSwitchOption> initWithTitleToolTipBooleanTargetDefaultValueDefaultsKeySuffixObserveUserDefaults(
      const QString& title, const QString& toolTip, std::atomic<bool>* target, bool defaultValue,
      const QString& defaultsKeySuffix, bool observeUserDefaults);

  bool defaultValue() const { return defaultValue_; }
  std::atomic<bool>* target() const { return target_; }
  bool currentValue() const { return target_->load(); }
  // Notifies observers of the group class's property around the write.
  void setCurrentValue(bool value);
  // Writes the current value to the user defaults and synchronises them; nothing without a
  // key or before the option was loaded.
  void saveState();

  QString defaultsKey() const override { return defaultsKey_; }
  Ref<NSUserDefaults> userDefaults() const override;
  void setUserDefaults(const Ref<NSUserDefaults>& defaults) override;
  void loadStateFromUserDefaults(const Ref<NSUserDefaults>& defaults) override;
  void removeStateFromUserDefaults(const Ref<NSUserDefaults>& defaults) override;
  Id kvValue() override;
  void setKvValue(const Id& value) override;

protected:
  HBDebugSwitchOption();
  ~HBDebugSwitchOption() override;

private:
  bool defaultValue_ = false;
  QString defaultsKey_;
  Ref<NSUserDefaults> userDefaults_;
  std::atomic<bool>* target_ = nullptr;
};
