// HBTimeScaleTierSettingsArrayValueType: the value type of lists of time-scale tier settings.
#pragma once

#include "HBFoundation/ValueTypes/HBArrayValueType.h"

// An array value type whose items are HBTimeScaleTierSettings, also in the shared instance.
// Immutable; any thread.
class HBTimeScaleTierSettingsArrayValueType : public HBArrayValueType {
  HB_OBJECT(HBTimeScaleTierSettingsArrayValueType, HBArrayValueType)
public:
  Ref<HBTimeScaleTierSettingsArrayValueType> init() {
    return initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(QString(), 0, nullptr, nullptr);
  }
  Ref<HBTimeScaleTierSettingsArrayValueType> initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
      const QString& fallbackKeyPath, int32_t valueCumulationMode, HBPresetValuesBlock presetValuesBlock,
      HBValueCompareBlock compareBlock);

protected:
  HBTimeScaleTierSettingsArrayValueType() = default;
};
