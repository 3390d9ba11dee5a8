// HBStandardPropertyDefinition: plain properties that take part in derived properties.
#include "HBFoundation/CoreData/HBStandardPropertyDefinition.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

#include "HBFoundation/CoreData/HBEntityDescription.h"

HB_IMPLEMENT_CLASS(HBStandardPropertyDefinition, HBPropertyDefinition) {}

HBStandardPropertyDefinition::~HBStandardPropertyDefinition() = default;

Ref<HBStandardPropertyDefinition> HBStandardPropertyDefinition::initWithEntityName(
    const Ref<HBEntityDescription>& entity, const QString& name) {
  if (!super::init()) return nullptr;
  entity_ = entity;
  name_ = name;
  setup();
  return this;
}

void HBStandardPropertyDefinition::setupCanBeSet() {
  canBeSet_ = instancesAnswer(setterSelector());
}

Ref<HBEntityDescription> HBStandardPropertyDefinition::entity() const {
  return entity_.lock();
}
