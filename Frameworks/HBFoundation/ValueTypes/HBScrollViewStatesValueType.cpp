// HBScrollViewStatesValueType: an array value type with HBScrollViewState items.
#include "HBFoundation/ValueTypes/HBScrollViewStatesValueType.h"

#include "HBFoundation/ValueTypes/HBScrollViewState.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBScrollViewStatesValueType, HBArrayValueType) { HB_INITIALIZER(b, "init", HBScrollViewStatesValueType, init); }

Ref<HBScrollViewStatesValueType> HBScrollViewStatesValueType::initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
    const QString& fallbackKeyPath, int32_t valueCumulationMode, HBPresetValuesBlock presetValuesBlock,
    HBValueCompareBlock compareBlock) {
  if (!super::initWithItemClassFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
          HBScrollViewState::classObject(), fallbackKeyPath, valueCumulationMode, std::move(presetValuesBlock),
          std::move(compareBlock))) {
    return nullptr;
  }
  return this;
}
