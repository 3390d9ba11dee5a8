// HBDerivedPropertyDefinition: set-up of the settable flag and the flush notification.
#include "HBFoundation/CoreData/HBDerivedPropertyDefinition.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/CoreData/HBRelationshipValueType.h"
#include "HBFoundation/Extensions/NSObject-HBExtensions.h"

HB_IMPLEMENT_CLASS(HBDerivedPropertyDefinition, HBPropertyDefinition) {}

HBDerivedPropertyDefinition::~HBDerivedPropertyDefinition() = default;

Ref<HBDerivedPropertyDefinition>
HBDerivedPropertyDefinition::initWithEntityNameDerivedPropertyIndexCalculateSelectorUsesDelayedFlushing(
    const Ref<HBEntityDescription>& entity, const QString& name, uint64_t derivedPropertyIndex,
    SEL calculateSelector, bool usesDelayedFlushing) {
  if (!super::init()) return nullptr;
  entity_ = entity;
  name_ = name;
  derivedPropertyIndex_ = derivedPropertyIndex;
  calculateSelector_ = calculateSelector;
  isDerived_ = true;
  usesDelayedFlushing_ = usesDelayedFlushing;
  setup();
  return this;
}

void HBDerivedPropertyDefinition::setup() {
  super::setup();
  const SEL didFlush = HBSelectorByExtendingKey(name(), "didFlush", {});
  if (instancesAnswer(didFlush)) didFlushSelector_ = didFlush;
}

void HBDerivedPropertyDefinition::setupCanBeSet() {
  canBeSet_ = instancesAnswer(setterSelector());
}

bool HBDerivedPropertyDefinition::isRelationship() {
  return bool(valueType().as<HBRelationshipValueType>());
}

Ref<HBEntityDescription> HBDerivedPropertyDefinition::entity() const {
  return entity_.lock();
}
