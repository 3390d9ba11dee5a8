// HBPersistentPropertyDefinition: the definition of a property stored by the platform (an
// attribute or a relationship of the model).
#pragma once

#include "HBFoundation/CoreData/HBPropertyDefinition.h"
#include "HBFoundation/Platform/ObjectGraph/NSPropertyDescription.h"

#include <cstdint>

class NSManagedObject;

// Name and entity come from the property description. Made by the entity that declares the
// property and shared, as the same object, by all its subentities.
class HBPersistentPropertyDefinition : public HBPropertyDefinition {
  HB_OBJECT(HBPersistentPropertyDefinition, HBPropertyDefinition)
public:
  // Stores both and does not call setup: the subclasses call it after their own fields.
  Ref<HBPersistentPropertyDefinition> initWithPropertyDescriptionPersistentPropertyIndex(
      const Ref<NSPropertyDescription>& description, uint64_t persistentPropertyIndex);

  void setup() override;

  QString name() const override;
  SEL setterSelector() const override { return setterSelector_; }
  bool canBeSet() const override { return true; }
  bool isPersistent() const override { return true; }
  Ref<HBEntityDescription> entity() const override;

  Ref<NSPropertyDescription> propertyDescription() const { return propertyDescription_; }
  // Position in the entity's persistentPropertyDefinitions.
  uint64_t persistentPropertyIndex() const { return persistentPropertyIndex_; }
  SEL primitiveGetterSelector() const { return primitiveGetterSelector_; }
  SEL primitiveSetterSelector() const { return primitiveSetterSelector_; }
  // Bits defined by a higher layer (its preparedUserFlags); this layer reads none of them.
  uint64_t userFlags() const { return userFlags_; }
  // The model setting "triggersChangeForLastValues" when the property has one, else the
  // object's isKeepingLastValues (nil object: false).
  bool triggersChangeForLastValuesInObject(const Ref<NSManagedObject>& object);

protected:
  HBPersistentPropertyDefinition() = default;
  ~HBPersistentPropertyDefinition() override;

private:
  SEL primitiveGetterSelector_ = nullptr;
  SEL primitiveSetterSelector_ = nullptr;
  int8_t triggersChangeForLastValues_ = -1;  // -1: no setting in the model, else 0 or 1
  SEL setterSelector_ = nullptr;
  Ref<NSPropertyDescription> propertyDescription_;
  uint64_t userFlags_ = 0;
  uint64_t persistentPropertyIndex_ = 0;
};
