// HBDebugSwitchOption: an on/off debug option bound to an atomic boolean.
#pragma once

#include "HBFoundation/DebugOptions/HBDebugStoredOption.h"

#include <atomic>

// Stored as a boolean under its defaults key. The target is written with atomic exchanges, so
// components read it from any thread without a lock.
class HBDebugSwitchOption : public HBDebugStoredOption {
  HB_OBJECT(HBDebugSwitchOption, HBDebugStoredOption)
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

  void loadStateFromUserDefaults(const Ref<NSUserDefaults>& defaults) override;
  Id kvValue() override;
  void setKvValue(const Id& value) override;

protected:
  HBDebugSwitchOption();
  ~HBDebugSwitchOption() override;

private:
  bool defaultValue_ = false;
  std::atomic<bool>* target_ = nullptr;
};
