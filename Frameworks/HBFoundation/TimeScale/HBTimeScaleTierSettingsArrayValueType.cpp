// HBTimeScaleTierSettingsArrayValueType: an array value type with HBTimeScaleTierSettings items.
#include "HBFoundation/TimeScale/HBTimeScaleTierSettingsArrayValueType.h"

#include "HBFoundation/TimeScale/HBTimeScaleTierSettings.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBTimeScaleTierSettingsArrayValueType, HBArrayValueType) {
  HB_INITIALIZER(b, "init", HBTimeScaleTierSettingsArrayValueType, init);
}

Ref<HBTimeScaleTierSettingsArrayValueType>
HBTimeScaleTierSettingsArrayValueType::initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
    const QString& fallbackKeyPath, int32_t valueCumulationMode, HBPresetValuesBlock presetValuesBlock,
    HBValueCompareBlock compareBlock) {
  if (!super::initWithItemClassFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
          HBTimeScaleTierSettings::classObject(), fallbackKeyPath, valueCumulationMode, std::move(presetValuesBlock),
          std::move(compareBlock))) {
    return nullptr;
  }
  return this;
}
