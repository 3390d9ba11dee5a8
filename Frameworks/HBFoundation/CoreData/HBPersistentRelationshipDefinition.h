// HBPersistentRelationshipDefinition: the definition of a relationship of the model.
#pragma once

#include "HBFoundation/CoreData/HBPersistentPropertyDefinition.h"

#include <cstdint>

class NSRelationshipDescription;

// The model reader refuses fetched properties and expression descriptions, so every
// description handed here is an NSRelationshipDescription.
class HBPersistentRelationshipDefinition : public HBPersistentPropertyDefinition {
  HB_OBJECT(HBPersistentRelationshipDefinition, HBPersistentPropertyDefinition)
public:
  Ref<HBPersistentRelationshipDefinition> initWithRelationshipDescriptionPersistentPropertyIndexPersistentRelationshipIndex(
      const Ref<NSRelationshipDescription>& description, uint64_t persistentPropertyIndex,
      uint64_t persistentRelationshipIndex);

  bool isRelationship() override { return true; }
  bool isPersistentRelationship() const override { return true; }
  Ref<NSRelationshipDescription> relationshipDescription() const;
  // Position among the entity's relationship definitions, inherited ones first.
  uint64_t persistentRelationshipIndex() const { return persistentRelationshipIndex_; }
  bool isToMany() const;
  Ref<HBEntityDescription> destinationEntity() const;  // nil when the destination is no HB entity
  // The destination entity's definition named like the inverse; nil without an inverse.
  Ref<HBPropertyDefinition> inverseRelationshipDefinition() const;
  // The definition that records this relationship when it crosses stores; nil otherwise.
  // Held weakly: the record holds this relationship, and the entity holds both. Set while the
  // entity is prepared, before the model is shared.
  Ref<HBPropertyDefinition> crossStoreRelationshipRecordProperty() const;
  void setCrossStoreRelationshipRecordProperty(const Ref<HBPropertyDefinition>& property);

protected:
  HBPersistentRelationshipDefinition() = default;
  ~HBPersistentRelationshipDefinition() override;
  Ref<HBValueType> createValueType() override;

private:
  uint64_t persistentRelationshipIndex_ = 0;
  WeakRef<HBPropertyDefinition> crossStoreRelationshipRecordProperty_;
};
