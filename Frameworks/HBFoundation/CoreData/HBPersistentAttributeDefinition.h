// HBPersistentAttributeDefinition: the definition of an attribute of the model.
#pragma once

#include "HBFoundation/CoreData/HBPersistentPropertyDefinition.h"
#include "HBFoundation/Platform/ObjectGraph/NSAttributeDescription.h"

#include <cstdint>

class HBPersistentAttributeDefinition : public HBPersistentPropertyDefinition {
  HB_OBJECT(HBPersistentAttributeDefinition, HBPersistentPropertyDefinition)
public:
  // The default value is `defaultValue` for a transformable attribute (the class's
  // defaultValueForTransformable<Name>) and the description's own default otherwise.
  Ref<HBPersistentAttributeDefinition> initWithAttributeDescriptionPersistentPropertyIndexPersistentAttributeIndexDefaultValue(
      const Ref<NSAttributeDescription>& description, uint64_t persistentPropertyIndex,
      uint64_t persistentAttributeIndex, const Id& defaultValue);

  // The shared value type of the attribute type's value-type class; nil for the others
  // (UUID, URI, transformable, object ID …).
  static Ref<HBValueType> valueTypeForAttributeType(NSAttributeType type);

  bool isPersistentAttribute() const override { return true; }
  Ref<NSAttributeDescription> attributeDescription() const;
  // Position among the entity's attribute definitions, inherited ones first.
  uint64_t persistentAttributeIndex() const { return persistentAttributeIndex_; }
  Id defaultValue() const { return defaultValue_; }

protected:
  HBPersistentAttributeDefinition() = default;
  Ref<HBValueType> createValueType() override;

private:
  uint64_t persistentAttributeIndex_ = 0;
  Id defaultValue_;
};
