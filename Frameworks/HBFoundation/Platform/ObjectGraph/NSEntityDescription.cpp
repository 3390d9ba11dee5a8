// NSEntityDescription: names, tree, properties by name and copies.
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"

#include "HBFoundation/Platform/ObjectGraph/ModelFreezer-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSAttributeDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchIndexDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchIndexElementDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <algorithm>

HB_IMPLEMENT_CLASS(NSEntityDescription, NSObject) {
  b.property("name", &NSEntityDescription::name, &NSEntityDescription::setName);
  b.property("managedObjectClassName", &NSEntityDescription::managedObjectClassName,
             &NSEntityDescription::setManagedObjectClassName);
  b.property("abstract", &NSEntityDescription::isAbstract, &NSEntityDescription::setAbstract);
  b.property("superentity", &NSEntityDescription::superentity);
  b.property("subentities", &NSEntityDescription::subentities, &NSEntityDescription::setSubentities);
  b.property("properties", &NSEntityDescription::properties, &NSEntityDescription::setProperties);
  b.property("propertiesByName", &NSEntityDescription::propertiesByName);
  b.property("attributesByName", &NSEntityDescription::attributesByName);
  b.property("relationshipsByName", &NSEntityDescription::relationshipsByName);
  b.property("userInfo", &NSEntityDescription::userInfo, &NSEntityDescription::setUserInfo);
}

NSEntityDescription::NSEntityDescription() = default;
NSEntityDescription::~NSEntityDescription() {
  // Sub-entities and properties may outlive this entity (an object ID keeps its entity).
  for (const Ref<NSEntityDescription>& sub : subentities_) sub->superentity_ = nullptr;
  for (const Ref<NSPropertyDescription>& property : properties_) property->entity_ = nullptr;
  for (const Ref<NSFetchIndexDescription>& index : indexes_) index->entity_ = nullptr;
}

Ref<NSEntityDescription> NSEntityDescription::init() {
  if (!super::init()) return nullptr;
  return this;
}

void NSEntityDescription::checkEditable() const {
  if (model_) model_->checkEditable();
}

void NSEntityDescription::setName(const QString& name) {
  checkEditable();
  HB_KVO_SCOPE("name");
  name_ = name;
}

void NSEntityDescription::setManagedObjectClassName(const QString& className) {
  checkEditable();
  HB_KVO_SCOPE("managedObjectClassName");
  managedObjectClassName_ = className;
}

void NSEntityDescription::setAbstract(bool abstract) {
  checkEditable();
  isAbstract_ = abstract;
}

Ref<NSEntityDescription> NSEntityDescription::superentity() const { return superentity_; }

Ref<NSArray> NSEntityDescription::subentities() const {
  return NSArray::arrayWithVector(std::vector<Id>(subentities_.begin(), subentities_.end()));
}

void NSEntityDescription::setSubentities(const Ref<NSArray>& subentities) {
  checkEditable();
  std::vector<Ref<NSEntityDescription>> next;
  for (const Id& element : NS::enumerable(subentities)) {
    Ref<NSEntityDescription> sub = element.as<NSEntityDescription>();
    if (!sub) {
      NSException::raiseFormat(NSInvalidArgumentException, u"sub-entities of %@ must be entity descriptions"_qs,
                               name_);
    }
    if (sub->superentity_ && sub->superentity_ != this) {
      NSException::raiseFormat(NSInvalidArgumentException, u"entity %@ already has the superentity %@"_qs,
                               sub->name_, sub->superentity_->name_);
    }
    next.push_back(std::move(sub));
  }
  for (const Ref<NSEntityDescription>& old : subentities_) old->superentity_ = nullptr;
  subentities_ = std::move(next);
  for (const Ref<NSEntityDescription>& sub : subentities_) sub->superentity_ = this;
}

Ref<NSDictionary> NSEntityDescription::subentitiesByName() const {
  Ref<NSMutableDictionary> result = NSMutableDictionary::dictionary();
  for (const Ref<NSEntityDescription>& sub : subentities_) result->setObjectForKey(sub, sub->name_);
  return result;
}

Ref<NSManagedObjectModel> NSEntityDescription::managedObjectModel() const { return model_; }

NSEntityDescription* NSEntityDescription::rootEntity() const {
  const NSEntityDescription* entity = this;
  while (entity->superentity_) entity = entity->superentity_;
  return const_cast<NSEntityDescription*>(entity);
}

bool NSEntityDescription::isKindOfEntity(const Ref<NSEntityDescription>& entity) const {
  for (const NSEntityDescription* e = this; e; e = e->superentity_) {
    if (e == entity.get()) return true;
  }
  return false;
}

Ref<NSArray> NSEntityDescription::properties() const {
  return NSArray::arrayWithVector(std::vector<Id>(properties_.begin(), properties_.end()));
}

void NSEntityDescription::setProperties(const Ref<NSArray>& properties) {
  checkEditable();
  std::vector<Ref<NSPropertyDescription>> next;
  for (const Id& element : NS::enumerable(properties)) {
    Ref<NSPropertyDescription> property = element.as<NSPropertyDescription>();
    if (!property) {
      NSException::raiseFormat(NSInvalidArgumentException, u"properties of %@ must be property descriptions"_qs,
                               name_);
    }
    if (property->entity_ && property->entity_ != this) {
      NSException::raiseFormat(NSInvalidArgumentException, u"property %@ already belongs to entity %@"_qs,
                               property->name_, property->entity_->name_);
    }
    next.push_back(std::move(property));
  }
  for (const Ref<NSPropertyDescription>& old : properties_) old->entity_ = nullptr;
  properties_ = std::move(next);
  for (const Ref<NSPropertyDescription>& property : properties_) property->entity_ = this;
}

namespace {

// Own and inherited properties, the superentity's first; a name declared again lower down
// wins (the checks refuse such a model).
template <class T>
Ref<NSDictionary> byName(const NSEntityDescription* entity) {
  std::vector<const NSEntityDescription*> chain;
  for (const NSEntityDescription* e = entity; e; e = e->superentity().get()) chain.push_back(e);
  Ref<NSMutableDictionary> result = NSMutableDictionary::dictionary();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Ref<NSArray> properties = (*it)->properties();
    for (const Id& element : *properties) {
      if (Ref<T> property = element.as<T>()) result->setObjectForKey(property, property->name());
    }
  }
  return result;
}

}  // namespace

Ref<NSDictionary> NSEntityDescription::propertiesByName() const {
  if (propertiesByName_) return propertiesByName_;
  return byName<NSPropertyDescription>(this);
}

Ref<NSDictionary> NSEntityDescription::attributesByName() const {
  if (attributesByName_) return attributesByName_;
  return byName<NSAttributeDescription>(this);
}

Ref<NSDictionary> NSEntityDescription::relationshipsByName() const {
  if (relationshipsByName_) return relationshipsByName_;
  return byName<NSRelationshipDescription>(this);
}

Ref<NSPropertyDescription> NSEntityDescription::propertyNamed(const QString& name) const {
  if (propertiesByName_) return propertiesByName_->objectForKey(name).as<NSPropertyDescription>();
  for (const NSEntityDescription* e = this; e; e = e->superentity_) {
    for (const Ref<NSPropertyDescription>& property : e->properties_) {
      if (property->name_ == name) return property;
    }
  }
  return nullptr;
}

Ref<NSRelationshipDescription> NSEntityDescription::relationshipNamed(const QString& name) const {
  return propertyNamed(name).as<NSRelationshipDescription>();
}

Ref<NSAttributeDescription> NSEntityDescription::attributeNamed(const QString& name) const {
  return propertyNamed(name).as<NSAttributeDescription>();
}

Ref<NSArray> NSEntityDescription::relationshipsWithDestinationEntity(const Ref<NSEntityDescription>& entity) const {
  Ref<NSMutableArray> result = NSMutableArray::array();
  if (!entity) return result;
  // Inherited first, then own, each in declared order.
  std::vector<const NSEntityDescription*> chain;
  for (const NSEntityDescription* e = this; e; e = e->superentity_) chain.push_back(e);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const Ref<NSPropertyDescription>& property : (*it)->properties_) {
      const Ref<NSRelationshipDescription> relationship = property.as<NSRelationshipDescription>();
      if (!relationship) continue;
      const Ref<NSEntityDescription> destination = relationship->destinationEntity();
      if (destination && entity->isKindOfEntity(destination)) result->addObject(relationship);
    }
  }
  return result;
}

void NSEntityDescription::setUserInfo(const Ref<NSDictionary>& userInfo) {
  checkEditable();
  userInfo_ = userInfo ? Ref<NSDictionary>(userInfo->copy().as<NSDictionary>()) : nullptr;
}

void NSEntityDescription::setVersionHashModifier(const QString& modifier) {
  checkEditable();
  versionHashModifier_ = modifier;
}

void NSEntityDescription::setRenamingIdentifier(const QString& identifier) {
  checkEditable();
  renamingIdentifier_ = identifier;
}

Ref<NSArray> NSEntityDescription::indexes() const {
  return NSArray::arrayWithVector(std::vector<Id>(indexes_.begin(), indexes_.end()));
}

void NSEntityDescription::setIndexes(const Ref<NSArray>& indexes) {
  checkEditable();
  std::vector<Ref<NSFetchIndexDescription>> next;
  for (const Id& element : NS::enumerable(indexes)) {
    Ref<NSFetchIndexDescription> index = element.as<NSFetchIndexDescription>();
    if (!index) {
      NSException::raiseFormat(NSInvalidArgumentException, u"indexes of %@ must be fetch index descriptions"_qs,
                               name_);
    }
    if (index->entity_ && index->entity_ != this) {
      NSException::raiseFormat(NSInvalidArgumentException, u"index %@ already belongs to another entity"_qs,
                               index->name());
    }
    next.push_back(std::move(index));
  }
  for (const Ref<NSFetchIndexDescription>& old : indexes_) old->entity_ = nullptr;
  indexes_ = std::move(next);
  for (const Ref<NSFetchIndexDescription>& index : indexes_) index->entity_ = this;
}

Id NSEntityDescription::copyWithZone(void*) const {
  Ref<NSEntityDescription> copy = NSEntityDescription::alloc()->init();
  copy->name_ = name_;
  copy->managedObjectClassName_ = managedObjectClassName_;
  copy->isAbstract_ = isAbstract_;
  copy->userInfo_ = userInfo_;
  copy->versionHashModifier_ = versionHashModifier_;
  copy->renamingIdentifier_ = renamingIdentifier_;
  Ref<NSMutableArray> properties = NSMutableArray::array();
  for (const Ref<NSPropertyDescription>& property : properties_) properties->addObject(property->copy());
  copy->setProperties(properties);
  // Index elements name properties of this entity: point the copies at the copied ones.
  Ref<NSMutableArray> indexes = NSMutableArray::array();
  for (const Ref<NSFetchIndexDescription>& index : indexes_) {
    const Ref<NSFetchIndexDescription> indexCopy = index->copy().as<NSFetchIndexDescription>();
    for (const Id& element : NS::enumerable(indexCopy->elements())) {
      const Ref<NSFetchIndexElementDescription> e = element.as<NSFetchIndexElementDescription>();
      const Ref<NSPropertyDescription> original = e->property();
      if (original && original->entity_ == this) e->setProperty(copy->propertyNamed(original->name()));
    }
    indexes->addObject(indexCopy);
  }
  copy->setIndexes(indexes);
  return copy;
}

QString NSEntityDescription::description() const {
  return NS::stringWithFormat(u"(<%@: %p>) name %@, managedObjectClassName %@, abstract %d, superentity %@"_qs,
                              className(), this, name_, managedObjectClassName_, int(isAbstract_),
                              superentity_ ? superentity_->name_ : u"(null)"_qs);
}

Ref<NSDictionary> NSEntityDescription::userInfo() const { return userInfo_; }

QByteArray NSEntityDescription::versionHash() const {
  return versionHash_.isEmpty() ? objectgraph::ModelFreezer::entityVersionHash(this) : versionHash_;
}
