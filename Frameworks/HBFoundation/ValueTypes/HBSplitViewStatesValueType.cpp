// HBSplitViewStatesValueType: an array value type with HBSplitViewState items.
#include "HBFoundation/ValueTypes/HBSplitViewStatesValueType.h"

#include "HBFoundation/ValueTypes/HBSplitViewState.h"

#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBSplitViewStatesValueType, HBArrayValueType) { HB_INITIALIZER(b, "init", HBSplitViewStatesValueType, init); }

Ref<HBSplitViewStatesValueType> HBSplitViewStatesValueType::initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
    const QString& fallbackKeyPath, int32_t valueCumulationMode, HBPresetValuesBlock presetValuesBlock,
    HBValueCompareBlock compareBlock) {
  if (!super::initWithItemClassFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
          HBSplitViewState::classObject(), fallbackKeyPath, valueCumulationMode, std::move(presetValuesBlock),
          std::move(compareBlock))) {
    return nullptr;
  }
  return this;
}
