// HBRelationshipValueType: the value class of relationship values.
#include "HBFoundation/CoreData/HBRelationshipValueType.h"

#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBRelationshipValueType, HBValueType) {}

HBRelationshipValueType::~HBRelationshipValueType() = default;

Ref<HBRelationshipValueType>
HBRelationshipValueType::initWithDestinationEntityIsToManyFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
    const Ref<HBEntityDescription>& destinationEntity, bool isToMany, const QString& fallbackKeyPath,
    int32_t valueCumulationMode, HBPresetValuesBlock presetValuesBlock, HBValueCompareBlock compareBlock) {
  if (!super::initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
          fallbackKeyPath, valueCumulationMode, std::move(presetValuesBlock), std::move(compareBlock))) {
    return nullptr;
  }
  destinationEntity_ = destinationEntity;
  isToMany_ = isToMany;
  return this;
}

Ref<HBRelationshipValueType> HBRelationshipValueType::initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
    const QString& fallbackKeyPath, int32_t valueCumulationMode, HBPresetValuesBlock presetValuesBlock,
    HBValueCompareBlock compareBlock) {
  return initWithDestinationEntityIsToManyFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
      nullptr, false, fallbackKeyPath, valueCumulationMode, std::move(presetValuesBlock), std::move(compareBlock));
}

Ref<HBEntityDescription> HBRelationshipValueType::destinationEntity() const {
  return destinationEntity_.lock();
}

NSClass* HBRelationshipValueType::valueClass() {
  if (isToMany_) return NSSet::classObject();
  const Ref<HBEntityDescription> destination = destinationEntity_.lock();
  return destination ? destination->managedObjectClass() : nullptr;
}
