// HBScrollViewStatesValueType: the value type of arrays of scroll view states.
#pragma once

#include "HBFoundation/ValueTypes/HBArrayValueType.h"

// An array value type whose items are HBScrollViewStates, also in the shared instance. Immutable; any
// thread.
class HBScrollViewStatesValueType : public HBArrayValueType {
  HB_OBJECT(HBScrollViewStatesValueType, HBArrayValueType)
public:
  Ref<HBScrollViewStatesValueType> init() {
    return initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(QString(), 0, nullptr, nullptr);
  }
  Ref<HBScrollViewStatesValueType> initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
      const QString& fallbackKeyPath, int32_t valueCumulationMode, HBPresetValuesBlock presetValuesBlock,
      HBValueCompareBlock compareBlock);

protected:
  HBScrollViewStatesValueType() = default;
};
