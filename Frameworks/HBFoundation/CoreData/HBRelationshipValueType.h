// HBRelationshipValueType: the value type of relationship values (a set of objects of the
// destination entity, or one of them).
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

class HBEntityDescription;

class HBRelationshipValueType : public HBValueType {
  HB_OBJECT(HBRelationshipValueType, HBValueType)
public:
  // The designated initialiser: the rest goes to the base.
  Ref<HBRelationshipValueType> initWithDestinationEntityIsToManyFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
      const Ref<HBEntityDescription>& destinationEntity, bool isToMany, const QString& fallbackKeyPath,
      int32_t valueCumulationMode, HBPresetValuesBlock presetValuesBlock, HBValueCompareBlock compareBlock);
  // No entity, to-one. Subclasses that fix their entity override this one.
  Ref<HBRelationshipValueType> initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
      const QString& fallbackKeyPath, int32_t valueCumulationMode, HBPresetValuesBlock presetValuesBlock,
      HBValueCompareBlock compareBlock);

  bool isToMany() const { return isToMany_; }
  Ref<HBEntityDescription> destinationEntity() const;  // nil for none, and once its model is gone
  // NSSet for a to-many whatever the entity; else the destination entity's managed object
  // class, nil without an entity or when no class has the entity's class name.
  NSClass* valueClass() override;
  bool isReference() override { return true; }  // values are references to other objects

protected:
  HBRelationshipValueType() = default;
  ~HBRelationshipValueType() override;

private:
  bool isToMany_ = false;
  // Weak: the model owns its entities, and a strong reference here would close the cycle
  // entity → definition → value type → entity, so no model would ever be freed.
  WeakRef<HBEntityDescription> destinationEntity_;
};
