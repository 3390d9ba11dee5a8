// HBDebugEnumOption: a debug option choosing among titled integer values.
#pragma once

#include "HBFoundation/DebugOptions/HBDebugStoredOption.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <utility>

class NSArray;

// Stored as an integer under its defaults key; the target is an atomic signed 64-bit integer
// written with atomic exchanges.
class HBDebugEnumOption : public HBDebugStoredOption {
  HB_OBJECT(HBDebugEnumOption, HBDebugStoredOption)
public:
  // The choices as (title, value) pairs, kept as two arrays in the order given. Writes the
  // default into the target at once.
  Ref<HBDebugEnumOption> initWithTitleToolTipAsSubMenuTargetDefaultValueDefaultsKeySuffixObserveUserDefaultsTitlesAndValues(
      const QString& title, const QString& toolTip, bool asSubMenu, std::atomic<int64_t>* target, int64_t defaultValue,
      const QString& defaultsKeySuffix, bool observeUserDefaults,
      std::initializer_list<std::pair<QString, int32_t>> titlesAndValues);

  bool asSubMenu() const { return asSubMenu_; }
  Ref<NSArray> values() const;  // integer numbers
  Ref<NSArray> titles() const;  // strings, same length and order
  int64_t defaultValue() const { return defaultValue_; }
  std::atomic<int64_t>* target() const { return target_; }
  int64_t currentValue() const { return target_->load(); }
  void setCurrentValue(int64_t value);

  void loadStateFromUserDefaults(const Ref<NSUserDefaults>& defaults) override;
  Id kvValue() override;
  void setKvValue(const Id& value) override;

protected:
  HBDebugEnumOption();
  ~HBDebugEnumOption() override;

private:
  bool asSubMenu_ = false;
  std::atomic<int64_t>* target_ = nullptr;
  Ref<NSArray> values_, titles_;
  int64_t defaultValue_ = 0;
};
