// HBDebugStoredOption: the base of debug options whose value is kept in the user defaults.
#pragma once

#include "HBFoundation/DebugOptions/HBDebugOption.h"

// Keeps the defaults key ("DebugOption " + suffix; empty: nothing is stored) and the user
// defaults the option was loaded from. The stored form of the value is kvValue().
class HBDebugStoredOption : public HBDebugOption {
  HB_OBJECT(HBDebugStoredOption, HBDebugOption)
public:
  // Writes kvValue() (nil removes the key) and synchronises; nothing without a key or before
  // the option was loaded.
  void saveState();

  QString defaultsKey() const override { return defaultsKey_; }
  Ref<NSUserDefaults> userDefaults() const override;
  void setUserDefaults(const Ref<NSUserDefaults>& defaults) override;
  void removeStateFromUserDefaults(const Ref<NSUserDefaults>& defaults) override;

protected:
  HBDebugStoredOption();
  ~HBDebugStoredOption() override;
  void setDefaultsKeySuffix(const QString& suffix);  // empty: no key

  QString defaultsKey_;
  Ref<NSUserDefaults> userDefaults_;
};
