// NSManagedObjectModel: entities, templates, identifiers, hashes and compatibility.
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"

#include "HBFoundation/Platform/ObjectGraph/ModelFreezer-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/ModelLayout-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/ModelReader-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QtDebug>

HB_IMPLEMENT_CLASS(NSManagedObjectModel, NSObject) {
  b.property("entities", &NSManagedObjectModel::entities, &NSManagedObjectModel::setEntities);
  b.property("entitiesByName", &NSManagedObjectModel::entitiesByName);
  b.property("versionIdentifiers", &NSManagedObjectModel::versionIdentifiers,
             &NSManagedObjectModel::setVersionIdentifiers);
  b.property("editable", &NSManagedObjectModel::isEditable);
  b.method(HB_SEL("isEditable"), &NSManagedObjectModel::isEditable);
  HB_INITIALIZER(b, "initWithContentsOfURL:", NSManagedObjectModel, initWithContentsOfURL);
}

NSManagedObjectModel::NSManagedObjectModel() = default;
NSManagedObjectModel::~NSManagedObjectModel() = default;

void NSManagedObjectModel::dealloc() {
  // Entities may outlive the model (an object ID keeps its entity).
  for (const Ref<NSEntityDescription>& entity : entities_) entity->model_ = nullptr;
  super::dealloc();
}

Ref<NSManagedObjectModel> NSManagedObjectModel::init() {
  if (!super::init()) return nullptr;
  return this;
}

Ref<NSManagedObjectModel> NSManagedObjectModel::initWithContentsOfURL(const Ref<NSURL>& url) {
  if (!url || !url->isFileURL()) {
    qWarning().noquote() << QStringLiteral("Cannot load the model %1: not a file URL").arg(NS::description(url));
    return nullptr;
  }
  return initWithContentsOfFile(url->path());
}

Ref<NSManagedObjectModel> NSManagedObjectModel::initWithContentsOfFile(const QString& path) {
  if (!init()) return nullptr;
  QString reason;
  Ref<NSManagedObjectModel> read = objectgraph::ModelReader::modelFromFile(path, &reason);
  if (!read) {
    qWarning().noquote() << QStringLiteral("Cannot load the model %1: %2").arg(path, reason);
    return nullptr;
  }
  // The reader made its own object; an HB subclass allocating itself gets a plain model
  // here, so move the contents over.
  if (read->class_() == class_()) return read;
  name_ = read->name_;
  versionIdentifiers_ = read->versionIdentifiers_;
  localizationDictionary_ = read->localizationDictionary_;
  acceptedForeignVersionHashSets_ = read->acceptedForeignVersionHashSets_;
  templates_ = read->templates_;
  const Ref<NSArray> entities = read->entities();
  read->setEntities(nullptr);
  setEntities(entities);
  return this;
}

void NSManagedObjectModel::checkEditable() const {
  if (isFrozen_.load(std::memory_order_acquire)) {
    NSException::raise(NSInternalInconsistencyException, u"Can't modify an immutable model."_qs);
  }
}

Ref<NSArray> NSManagedObjectModel::entities() const {
  return NSArray::arrayWithVector(std::vector<Id>(entities_.begin(), entities_.end()));
}

void NSManagedObjectModel::setEntities(const Ref<NSArray>& entities) {
  checkEditable();
  std::vector<Ref<NSEntityDescription>> next;
  for (const Id& element : NS::enumerable(entities)) {
    Ref<NSEntityDescription> entity = element.as<NSEntityDescription>();
    if (!entity) NSException::raise(NSInvalidArgumentException, u"a model's entities must be entity descriptions"_qs);
    if (entity->model_ && entity->model_ != this) {
      NSException::raiseFormat(NSInvalidArgumentException, u"entity %@ already belongs to another model"_qs,
                               entity->name());
    }
    next.push_back(std::move(entity));
  }
  HB_KVO_SCOPE("entities");
  for (const Ref<NSEntityDescription>& old : entities_) old->model_ = nullptr;
  entities_ = std::move(next);
  for (const Ref<NSEntityDescription>& entity : entities_) entity->model_ = this;
}

Ref<NSDictionary> NSManagedObjectModel::entitiesByName() const {
  if (entitiesByName_) return entitiesByName_;
  Ref<NSMutableDictionary> result = NSMutableDictionary::dictionary();
  for (const Ref<NSEntityDescription>& entity : entities_) result->setObjectForKey(entity, entity->name());
  return result;
}

Ref<NSEntityDescription> NSManagedObjectModel::entityNamed(const QString& name) const {
  if (entitiesByName_) return entitiesByName_->objectForKey(name).as<NSEntityDescription>();
  for (const Ref<NSEntityDescription>& entity : entities_) {
    if (entity->name() == name) return entity;
  }
  return nullptr;
}

Ref<NSDictionary> NSManagedObjectModel::fetchRequestTemplatesByName() const {
  return templates_ ? templates_ : NSDictionary::dictionary();
}

Ref<NSFetchRequest> NSManagedObjectModel::fetchRequestTemplateForName(const QString& name) const {
  return templates_ ? templates_->objectForKey(name).as<NSFetchRequest>() : nullptr;
}

void NSManagedObjectModel::setFetchRequestTemplateForName(const Ref<NSFetchRequest>& request, const QString& name) {
  checkEditable();
  Ref<NSMutableDictionary> templates = NSMutableDictionary::dictionaryWithDictionary(templates_);
  if (request) {
    templates->setObjectForKey(request->copy(), name);
  } else {
    templates->removeObjectForKey(name);
  }
  templates_ = templates->copy().as<NSDictionary>();
}

Ref<NSFetchRequest> NSManagedObjectModel::fetchRequestFromTemplateWithNameSubstitutionVariables(
    const QString& name, const Ref<NSDictionary>& variables) const {
  const Ref<NSFetchRequest> stored = fetchRequestTemplateForName(name);
  if (!stored) return nullptr;
  return stored->fetchRequestWithSubstitutionVariables(variables);
}

Ref<NSSet> NSManagedObjectModel::versionIdentifiers() const {
  return versionIdentifiers_ ? versionIdentifiers_ : NSSet::set();
}

void NSManagedObjectModel::setVersionIdentifiers(const Ref<NSSet>& identifiers) {
  checkEditable();
  HB_KVO_SCOPE("versionIdentifiers");
  versionIdentifiers_ = NSSet::setWithSet(identifiers);
}

void NSManagedObjectModel::setLocalizationDictionary(const Ref<NSDictionary>& dictionary) {
  checkEditable();
  localizationDictionary_ = dictionary ? Ref<NSDictionary>(dictionary->copy().as<NSDictionary>()) : nullptr;
}

void NSManagedObjectModel::setName(const QString& name) {
  checkEditable();
  name_ = name;
}

Ref<NSDictionary> NSManagedObjectModel::entityVersionHashesByName() const {
  if (versionHashes_) return versionHashes_;
  Ref<NSMutableDictionary> computed = NSMutableDictionary::dictionary();
  for (const Ref<NSEntityDescription>& entity : entities_) {
    computed->setObjectForKey(NSData::dataWithData(entity->versionHash()), entity->name());
  }
  return computed;
}

Ref<NSArray> NSManagedObjectModel::acceptedForeignVersionHashSets() const {
  return acceptedForeignVersionHashSets_ ? acceptedForeignVersionHashSets_ : NSArray::array();
}

void NSManagedObjectModel::setAcceptedForeignVersionHashSets(const Ref<NSArray>& hashSets) {
  checkEditable();
  acceptedForeignVersionHashSets_ = NSArray::arrayWithArray(hashSets);
}

namespace {

// Same entity names, and for each the same bytes.
bool sameHashes(const Ref<NSDictionary>& ours, const Ref<NSDictionary>& theirs) {
  if (!ours || !theirs || ours->count() != theirs->count()) return false;
  for (const auto& [name, hash] : *ours) {
    const Ref<NSData> other = theirs->objectForKey(name).as<NSData>();
    const Ref<NSData> mine = hash.as<NSData>();
    if (!other || !mine || other->data() != mine->data()) return false;
  }
  return true;
}

}  // namespace

bool NSManagedObjectModel::isConfigurationCompatibleWithStoreMetadata(const QString& configuration,
                                                                      const Ref<NSDictionary>& metadata) const {
  if (!configuration.isNull() || !metadata) return false;
  const Ref<NSDictionary> theirs = metadata->objectForKey(NSStoreModelVersionHashesKey).as<NSDictionary>();
  if (!theirs) return false;
  return sameHashes(entityVersionHashesByName(), theirs) || matchesForeignVersionHashesOfStoreMetadata(metadata);
}

bool NSManagedObjectModel::matchesForeignVersionHashesOfStoreMetadata(const Ref<NSDictionary>& metadata) const {
  if (!metadata || !acceptedForeignVersionHashSets_) return false;
  const Ref<NSDictionary> theirs = metadata->objectForKey(NSStoreModelVersionHashesKey).as<NSDictionary>();
  for (const Id& set : *acceptedForeignVersionHashSets_) {
    if (sameHashes(set.as<NSDictionary>(), theirs)) return true;
  }
  return false;
}

Id NSManagedObjectModel::copyWithZone(void*) const {
  Ref<NSManagedObjectModel> copy = NSManagedObjectModel::alloc()->init();
  copy->name_ = name_;
  copy->versionIdentifiers_ = versionIdentifiers_;
  copy->localizationDictionary_ = localizationDictionary_;
  copy->acceptedForeignVersionHashSets_ = acceptedForeignVersionHashSets_;
  Ref<NSMutableDictionary> templates = NSMutableDictionary::dictionary();
  const Ref<NSDictionary> stored = fetchRequestTemplatesByName();
  for (const auto& [name, request] : *stored) templates->setObjectForKey(request->copy(), name);
  copy->templates_ = templates;
  // Entity copies keep pointing at this model's destinations and inverses, and have no
  // tree: rebuild both among the copies by name.
  Ref<NSMutableArray> entities = NSMutableArray::array();
  std::vector<Ref<NSEntityDescription>> copies;
  for (const Ref<NSEntityDescription>& entity : entities_) {
    copies.push_back(entity->copy().as<NSEntityDescription>());
    entities->addObject(copies.back());
  }
  const auto copyNamed = [&](const QString& name) -> Ref<NSEntityDescription> {
    for (const Ref<NSEntityDescription>& c : copies) {
      if (c->name() == name) return c;
    }
    return nullptr;
  };
  for (size_t i = 0; i < entities_.size(); ++i) {
    Ref<NSMutableArray> subentities = NSMutableArray::array();
    for (const Ref<NSEntityDescription>& sub : entities_[i]->subentities_) {
      if (Ref<NSEntityDescription> subCopy = copyNamed(sub->name())) subentities->addObject(subCopy);
    }
    copies[i]->setSubentities(subentities);
  }
  for (const Ref<NSEntityDescription>& c : copies) {
    for (const Id& element : NS::enumerable(c->properties())) {
      const Ref<NSRelationshipDescription> relationship = element.as<NSRelationshipDescription>();
      if (!relationship) continue;
      const Ref<NSEntityDescription> destination = relationship->destinationEntity();
      const Ref<NSRelationshipDescription> inverse = relationship->inverseRelationship();
      const Ref<NSEntityDescription> destinationCopy = destination ? copyNamed(destination->name()) : nullptr;
      relationship->setDestinationEntity(destinationCopy);
      relationship->setInverseRelationship(
          destinationCopy && inverse ? destinationCopy->relationshipNamed(inverse->name()) : nullptr);
    }
  }
  copy->setEntities(entities);
  return copy;
}

QString NSManagedObjectModel::description() const {
  return NS::stringWithFormat(u"(<%@: %p>) isEditable %d, entities %@"_qs, className(), this, int(isEditable()),
                              entitiesByName()->allKeys());
}

Ref<NSDictionary> NSManagedObjectModel::localizationDictionary() const { return localizationDictionary_; }
