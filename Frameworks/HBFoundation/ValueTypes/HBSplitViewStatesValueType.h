// HBSplitViewStatesValueType: the value type of arrays of split view states.
#pragma once

#include "HBFoundation/ValueTypes/HBArrayValueType.h"

// An array value type whose items are HBSplitViewStates, also in the shared instance. Immutable; any
// thread.
class HBSplitViewStatesValueType : public HBArrayValueType {
  HB_OBJECT(HBSplitViewStatesValueType, HBArrayValueType)
public:
  Ref<HBSplitViewStatesValueType> init() {
    return initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(QString(), 0, nullptr, nullptr);
  }
  Ref<HBSplitViewStatesValueType> initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
      const QString& fallbackKeyPath, int32_t valueCumulationMode, HBPresetValuesBlock presetValuesBlock,
      HBValueCompareBlock compareBlock);

protected:
  HBSplitViewStatesValueType() = default;
};
