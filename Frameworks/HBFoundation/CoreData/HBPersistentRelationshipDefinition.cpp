// HBPersistentRelationshipDefinition: destination, inverse and value type of relationships.
#include "HBFoundation/CoreData/HBPersistentRelationshipDefinition.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/CoreData/HBRelationshipValueType.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"

HB_IMPLEMENT_CLASS(HBPersistentRelationshipDefinition, HBPersistentPropertyDefinition) {}

HBPersistentRelationshipDefinition::~HBPersistentRelationshipDefinition() = default;

Ref<HBPersistentRelationshipDefinition>
HBPersistentRelationshipDefinition::initWithRelationshipDescriptionPersistentPropertyIndexPersistentRelationshipIndex(
    const Ref<NSRelationshipDescription>& description, uint64_t persistentPropertyIndex,
    uint64_t persistentRelationshipIndex) {
  if (!super::initWithPropertyDescriptionPersistentPropertyIndex(description, persistentPropertyIndex)) return nullptr;
  persistentRelationshipIndex_ = persistentRelationshipIndex;
  setup();
  return this;
}

Ref<NSRelationshipDescription> HBPersistentRelationshipDefinition::relationshipDescription() const {
  return propertyDescription().as<NSRelationshipDescription>();
}

bool HBPersistentRelationshipDefinition::isToMany() const {
  const Ref<NSRelationshipDescription> relationship = relationshipDescription();
  return relationship && relationship->isToMany();
}

Ref<HBEntityDescription> HBPersistentRelationshipDefinition::destinationEntity() const {
  const Ref<NSRelationshipDescription> relationship = relationshipDescription();
  return relationship ? relationship->destinationEntity().as<HBEntityDescription>() : nullptr;
}

Ref<HBPropertyDefinition> HBPersistentRelationshipDefinition::inverseRelationshipDefinition() const {
  const Ref<NSRelationshipDescription> relationship = relationshipDescription();
  const Ref<NSRelationshipDescription> inverse = relationship ? relationship->inverseRelationship() : nullptr;
  const Ref<HBEntityDescription> destination = destinationEntity();
  if (!inverse || !destination) return nullptr;
  return destination->propertyForKey(inverse->name());
}

Ref<HBPropertyDefinition> HBPersistentRelationshipDefinition::crossStoreRelationshipRecordProperty() const {
  return crossStoreRelationshipRecordProperty_.lock();
}

void HBPersistentRelationshipDefinition::setCrossStoreRelationshipRecordProperty(
    const Ref<HBPropertyDefinition>& property) {
  crossStoreRelationshipRecordProperty_ = property;
}

Ref<HBValueType> HBPersistentRelationshipDefinition::createValueType() {
  if (Ref<HBValueType> type = super::createValueType()) return type;
  return HBRelationshipValueType::alloc()
      ->initWithDestinationEntityIsToManyFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
          destinationEntity(), isToMany(), QString(), 0, nullptr, nullptr);
}
