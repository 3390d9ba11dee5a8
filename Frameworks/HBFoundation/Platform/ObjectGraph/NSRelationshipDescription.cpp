// NSRelationshipDescription: destination, inverse, counts and delete rule.
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"

#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSRelationshipDescription, NSPropertyDescription) {}

NSRelationshipDescription::~NSRelationshipDescription() = default;

Ref<NSRelationshipDescription> NSRelationshipDescription::init() {
  if (!super::init()) return nullptr;
  return this;
}

Ref<NSEntityDescription> NSRelationshipDescription::destinationEntity() const {
  if (frozenDestination_) return frozenDestination_;
  return destinationEntity_.lock();
}

void NSRelationshipDescription::setDestinationEntity(const Ref<NSEntityDescription>& entity) {
  checkEditable();
  destinationEntity_ = entity;
}

Ref<NSRelationshipDescription> NSRelationshipDescription::inverseRelationship() const {
  if (frozenInverse_) return frozenInverse_;
  return inverseRelationship_.lock();
}

void NSRelationshipDescription::setInverseRelationship(const Ref<NSRelationshipDescription>& inverse) {
  checkEditable();
  inverseRelationship_ = inverse;
}

void NSRelationshipDescription::setMinCount(uint64_t count) {
  checkEditable();
  minCount_ = count;
}

void NSRelationshipDescription::setMaxCount(uint64_t count) {
  checkEditable();
  maxCount_ = count;
}

void NSRelationshipDescription::setDeleteRule(NSDeleteRule rule) {
  checkEditable();
  deleteRule_ = rule;
}

void NSRelationshipDescription::setOrdered(bool ordered) {
  checkEditable();
  isOrdered_ = ordered;
}

Id NSRelationshipDescription::copyWithZone(void*) const {
  Ref<NSRelationshipDescription> copy = NSRelationshipDescription::alloc()->init();
  copySettingsTo(copy.get());
  copy->destinationEntity_ = destinationEntity();
  copy->inverseRelationship_ = inverseRelationship();
  copy->minCount_ = minCount_;
  copy->maxCount_ = maxCount_;
  copy->deleteRule_ = deleteRule_;
  copy->isOrdered_ = isOrdered_;
  return copy;
}
