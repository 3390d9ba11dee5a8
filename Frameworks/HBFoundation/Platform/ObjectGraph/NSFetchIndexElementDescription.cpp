// NSFetchIndexElementDescription: property, collation and direction of an index element.
#include "HBFoundation/Platform/ObjectGraph/NSFetchIndexElementDescription.h"

#include "HBFoundation/Platform/ObjectGraph/NSFetchIndexDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSPropertyDescription.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSFetchIndexElementDescription, NSObject) {}

NSFetchIndexElementDescription::~NSFetchIndexElementDescription() = default;

Ref<NSFetchIndexElementDescription> NSFetchIndexElementDescription::initWithPropertyCollationType(
    const Ref<NSPropertyDescription>& property, NSFetchIndexElementType collationType) {
  if (!super::init()) return nullptr;
  property_ = property;
  collationType_ = collationType;
  return this;
}

void NSFetchIndexElementDescription::checkEditable() const {
  if (index_) index_->checkEditable();
}

Ref<NSPropertyDescription> NSFetchIndexElementDescription::property() const { return property_.lock(); }

void NSFetchIndexElementDescription::setProperty(const Ref<NSPropertyDescription>& property) {
  checkEditable();
  property_ = property;
}

void NSFetchIndexElementDescription::setCollationType(NSFetchIndexElementType type) {
  checkEditable();
  collationType_ = type;
}

void NSFetchIndexElementDescription::setAscending(bool ascending) {
  checkEditable();
  isAscending_ = ascending;
}

Ref<NSFetchIndexDescription> NSFetchIndexElementDescription::indexDescription() const { return index_; }

Id NSFetchIndexElementDescription::copyWithZone(void*) const {
  Ref<NSFetchIndexElementDescription> copy =
      NSFetchIndexElementDescription::alloc()->initWithPropertyCollationType(property(), collationType_);
  copy->isAscending_ = isAscending_;
  return copy;
}
