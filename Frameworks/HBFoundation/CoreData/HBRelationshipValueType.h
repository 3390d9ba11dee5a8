// HBRelationshipValueType: the value type of relationship values (a set of objects of the
// destination entity, or one of them).
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

class HBEntityDescription;

class HBRelationshipValueType : public HBValueType {
  HB_OBJECT(HBRelationshipValueType, HBValueType)
public:
  // The compare block is not used: relationship values are not ordered by a value type.
  Ref<HBRelationshipValueType> initWithDestinationEntityIsToManyFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
      const Ref<HBEntityDescription>& destinationEntity, bool isToMany, const QString& fallbackKeyPath,
      int32_t valueCumulationMode, HBPresetValuesBlock presetValuesBlock, HBValueCompareBlock compareBlock);

  bool isToMany() const { return isToMany_; }
  Ref<HBEntityDescription> destinationEntity() const;  // nil once its model is gone
  // NSSet for a to-many; else the destination entity's managed object class (NSObject when
  // that class is unknown).
  NSClass* valueClass() override;

protected:
  HBRelationshipValueType() = default;
  ~HBRelationshipValueType() override;

private:
  bool isToMany_ = false;
  // Weak: the model owns its entities, and a strong reference here would close the cycle
  // entity → definition → value type → entity, so no model would ever be freed.
  WeakRef<HBEntityDescription> destinationEntity_;
};
