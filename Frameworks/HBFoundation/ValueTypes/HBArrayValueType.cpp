// HBArrayValueType: the initialisers that take an item class, and the value class.
#include "HBFoundation/ValueTypes/HBArrayValueType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <utility>

HB_IMPLEMENT_CLASS(HBArrayValueType, HBValueType) {}

Ref<HBArrayValueType>
HBArrayValueType::initWithItemClassFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
    NSClass* itemClass, const QString& fallbackKeyPath, int32_t valueCumulationMode,
    HBPresetValuesBlock presetValuesBlock, HBValueCompareBlock compareBlock) {
  if (!super::initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
          fallbackKeyPath, valueCumulationMode, std::move(presetValuesBlock), std::move(compareBlock))) {
    return nullptr;
  }
  itemClass_ = itemClass;
  return this;
}

Ref<HBArrayValueType> HBArrayValueType::initWithItemClass(NSClass* itemClass) {
  return initWithItemClassFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
      itemClass, QString(), 0, nullptr, nullptr);
}

NSClass* HBArrayValueType::valueClass() { return NSArray::classObject(); }
