// HBDebugActionWithNamedTargetOption: a debug menu action whose target the menu finds by name.
#pragma once

#include "HBFoundation/DebugOptions/HBDebugOption.h"

class NSDictionary;

// Only keeps its values: the debug menu resolves the observable by name through
// HBDebugNamedObservables, follows the key path and performs the selector on the result.
class HBDebugActionWithNamedTargetOption : public HBDebugOption {
  HB_OBJECT(HBDebugActionWithNamedTargetOption, HBDebugOption)
public:
  Ref<HBDebugActionWithNamedTargetOption> initWithTitleToolTipObservableNameKeyPathSelectorNameOptions(
      const QString& title, const QString& toolTip, const QString& observableName, const QString& keyPath,
      const QString& selectorName, const Ref<NSDictionary>& options);

  QString observableName() const { return observableName_; }
  QString keyPath() const { return keyPath_; }
  QString selectorName() const { return selectorName_; }
  Ref<NSDictionary> options() const;

protected:
  HBDebugActionWithNamedTargetOption();
  ~HBDebugActionWithNamedTargetOption() override;

private:
  QString observableName_, keyPath_, selectorName_;
  Ref<NSDictionary> options_;
};
