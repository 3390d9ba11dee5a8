// HBDebugOptionSubGroup: an option that holds a nested group of options.
#pragma once

#include "HBFoundation/DebugOptions/HBDebugOption.h"

class HBDebugOptionGroup;

// Stores nothing itself: loading and removing state go through the sub-group, which may keep
// its state in a suite of its own.
class HBDebugOptionSubGroup : public HBDebugOption {
  HB_OBJECT(HBDebugOptionSubGroup, HBDebugOption)
public:
  // Makes the sub-group as a new instance of `groupClass` (a kind of HBDebugOptionGroup) with
  // the suite name (null for none).
  Ref<HBDebugOptionSubGroup> initWithTitleToolTipSubGroupUserDefaultsSuiteName(const QString& title,
                                                                              const QString& toolTip,
                                                                              NSClass* groupClass,
                                                                              const QString& suiteName);
  Ref<HBDebugOptionGroup> subGroup() const;

  void loadStateFromUserDefaults(const Ref<NSUserDefaults>& defaults) override;
  void removeStateFromUserDefaults(const Ref<NSUserDefaults>& defaults) override;

protected:
  HBDebugOptionSubGroup();
  ~HBDebugOptionSubGroup() override;

private:
  Ref<HBDebugOptionGroup> subGroup_;
};
