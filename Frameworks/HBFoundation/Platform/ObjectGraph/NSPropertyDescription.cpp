// NSPropertyDescription: shared settings, editability and copies.
#include "HBFoundation/Platform/ObjectGraph/NSPropertyDescription.h"

#include "HBFoundation/Platform/ObjectGraph/ModelFreezer-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSPropertyDescription, NSObject) {
  b.property("name", &NSPropertyDescription::name, &NSPropertyDescription::setName);
  b.property("optional", &NSPropertyDescription::isOptional, &NSPropertyDescription::setOptional);
  b.property("transient", &NSPropertyDescription::isTransient, &NSPropertyDescription::setTransient);
  b.property("userInfo", &NSPropertyDescription::userInfo, &NSPropertyDescription::setUserInfo);
}

NSPropertyDescription::NSPropertyDescription() = default;
NSPropertyDescription::~NSPropertyDescription() = default;

Ref<NSPropertyDescription> NSPropertyDescription::init() {
  if (!super::init()) return nullptr;
  return this;
}

Ref<NSEntityDescription> NSPropertyDescription::entity() const { return entity_; }

void NSPropertyDescription::checkEditable() const {
  if (entity_) entity_->checkEditable();
}

void NSPropertyDescription::setName(const QString& name) {
  checkEditable();
  HB_KVO_SCOPE("name");
  name_ = name;
}

void NSPropertyDescription::setOptional(bool optional) {
  checkEditable();
  isOptional_ = optional;
}

void NSPropertyDescription::setTransient(bool transient) {
  checkEditable();
  isTransient_ = transient;
}

void NSPropertyDescription::setIndexed(bool indexed) {
  checkEditable();
  isIndexed_ = indexed;
}

void NSPropertyDescription::setIndexedBySpotlight(bool indexed) {
  checkEditable();
  isIndexedBySpotlight_ = indexed;
}

void NSPropertyDescription::setUserInfo(const Ref<NSDictionary>& userInfo) {
  checkEditable();
  userInfo_ = userInfo ? Ref<NSDictionary>(userInfo->copy().as<NSDictionary>()) : nullptr;
}

void NSPropertyDescription::setVersionHashModifier(const QString& modifier) {
  checkEditable();
  versionHashModifier_ = modifier;
}

void NSPropertyDescription::setRenamingIdentifier(const QString& identifier) {
  checkEditable();
  renamingIdentifier_ = identifier;
}

Ref<NSArray> NSPropertyDescription::validationPredicates() const {
  return validationPredicates_ ? validationPredicates_ : NSArray::array();
}

Ref<NSArray> NSPropertyDescription::validationWarnings() const {
  return validationWarnings_ ? validationWarnings_ : NSArray::array();
}

void NSPropertyDescription::setValidationPredicatesWithValidationWarnings(const Ref<NSArray>& predicates,
                                                                          const Ref<NSArray>& warnings) {
  checkEditable();
  if (NS::count(predicates) != NS::count(warnings)) {
    NSException::raiseFormat(NSInvalidArgumentException,
                             u"%lu validation predicates need as many warnings, not %lu"_qs,
                             NS::count(predicates), NS::count(warnings));
  }
  validationPredicates_ = NSArray::arrayWithArray(predicates);
  validationWarnings_ = NSArray::arrayWithArray(warnings);
}

void NSPropertyDescription::copySettingsTo(NSPropertyDescription* copy) const {
  copy->name_ = name_;
  copy->isOptional_ = isOptional_;
  copy->isTransient_ = isTransient_;
  copy->isIndexed_ = isIndexed_;
  copy->isIndexedBySpotlight_ = isIndexedBySpotlight_;
  copy->userInfo_ = userInfo_;
  copy->versionHashModifier_ = versionHashModifier_;
  copy->renamingIdentifier_ = renamingIdentifier_;
  copy->validationPredicates_ = validationPredicates_;
  copy->validationWarnings_ = validationWarnings_;
}

Id NSPropertyDescription::copyWithZone(void*) const {
  Ref<NSPropertyDescription> copy = NSPropertyDescription::alloc()->init();
  copySettingsTo(copy.get());
  return copy;
}

QString NSPropertyDescription::description() const {
  return NS::stringWithFormat(u"(<%@: %p>), name %@, isOptional %d, isTransient %d, entity %@"_qs, className(),
                              this, name_, int(isOptional_), int(isTransient_),
                              entity_ ? entity_->name() : u"(null)"_qs);
}

Ref<NSDictionary> NSPropertyDescription::userInfo() const { return userInfo_; }

QByteArray NSPropertyDescription::versionHash() const {
  return versionHash_.isEmpty() ? objectgraph::ModelFreezer::propertyVersionHash(this) : versionHash_;
}
