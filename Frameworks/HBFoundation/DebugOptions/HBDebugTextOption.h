// HBDebugTextOption: a debug option holding a text in a string variable.
#pragma once

#include "HBFoundation/DebugOptions/HBDebugStoredOption.h"

#include <QString>

// Stored as a string under its defaults key. The target is a plain string variable written
// on the thread of the menu; a null string stands for nil.
class HBDebugTextOption : public HBDebugStoredOption {
  HB_OBJECT(HBDebugTextOption, HBDebugStoredOption)
public:
  // Sets the target to nil at once.
  Ref<HBDebugTextOption> initWithTitleToolTipStringTargetDefaultsKeySuffixObserveUserDefaults(
      const QString& title, const QString& toolTip, QString* target, const QString& defaultsKeySuffix,
      bool observeUserDefaults);

  QString* target() const { return target_; }
  QString currentValue() const { return *target_; }
  void setCurrentValue(const QString& value);

  void loadStateFromUserDefaults(const Ref<NSUserDefaults>& defaults) override;
  Id kvValue() override;
  void setKvValue(const Id& value) override;

protected:
  HBDebugTextOption();
  ~HBDebugTextOption() override;

private:
  QString* target_ = nullptr;
};
