// ModelFreezer: a model's checks, slot indexes, version hashes and the switch to immutable.
#include "HBFoundation/Platform/ObjectGraph/ModelFreezer-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/ModelLayout-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSAttributeDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchIndexDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchIndexElementDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"
#include "HBFoundation/Platform/ObjectGraph/RowCodec-Internal.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"

#include <QCryptographicHash>
#include <QSet>
#include <QtEndian>

#include <algorithm>
#include <map>

using namespace objectgraph;

namespace {

QString entityPrefix(const NSEntityDescription* entity) { return u"entity "_qs + entity->name() + u": "_qs; }

QString propertyPrefix(const NSEntityDescription* entity, const NSPropertyDescription* property) {
  const bool isRelationship = dynamic_cast<const NSRelationshipDescription*>(property);
  return entityPrefix(entity) + (isRelationship ? u"relationship "_qs : u"attribute "_qs) + property->name() +
         u": "_qs;
}

bool isKnownAttributeType(NSAttributeType type) {
  switch (type) {
    case NSInteger16AttributeType:
    case NSInteger32AttributeType:
    case NSInteger64AttributeType:
    case NSDecimalAttributeType:
    case NSDoubleAttributeType:
    case NSFloatAttributeType:
    case NSStringAttributeType:
    case NSBooleanAttributeType:
    case NSDateAttributeType:
    case NSBinaryDataAttributeType:
    case NSUUIDAttributeType:
    case NSURIAttributeType:
    case NSTransformableAttributeType:
    case NSObjectIDAttributeType:
      return true;
    case NSUndefinedAttributeType:
    case NSCompositeAttributeType:
      break;
  }
  return false;
}

std::vector<const NSEntityDescription*> entityChain(const NSEntityDescription* entity) {
  std::vector<const NSEntityDescription*> chain;  // root first
  for (const NSEntityDescription* e = entity; e; e = e->superentity().get()) chain.insert(chain.begin(), e);
  return chain;
}

std::vector<Ref<NSPropertyDescription>> ownProperties(const NSEntityDescription* entity) {
  std::vector<Ref<NSPropertyDescription>> result;
  for (const Id& element : NS::enumerable(entity->properties())) result.push_back(element.as<NSPropertyDescription>());
  return result;
}

// The entity and its sub-entities, depth first.
void collectTree(const NSEntityDescription* entity, std::vector<const NSEntityDescription*>& out) {
  out.push_back(entity);
  for (const Id& sub : NS::enumerable(entity->subentities())) collectTree(sub.as<NSEntityDescription>().get(), out);
}

QString checkEntityNames(const std::vector<Ref<NSEntityDescription>>& entities, const NSManagedObjectModel* model) {
  QSet<QString> names;
  for (const Ref<NSEntityDescription>& entity : entities) {
    if (!ModelFreezer::isIdentifier(entity->name())) {
      return u"entity name \""_qs + entity->name() + u"\" is not an ASCII identifier"_qs;
    }
    if (names.contains(entity->name())) return u"entity name "_qs + entity->name() + u" is used twice"_qs;
    names.insert(entity->name());
  }
  for (const Ref<NSEntityDescription>& entity : entities) {
    int depth = 0;
    for (Ref<NSEntityDescription> parent = entity->superentity(); parent; parent = parent->superentity()) {
      if (parent->managedObjectModel().get() != model) {
        return entityPrefix(entity.get()) + u"parent "_qs + parent->name() + u" is not in the model"_qs;
      }
      if (++depth > int(entities.size())) return entityPrefix(entity.get()) + u"its parents form a cycle"_qs;
    }
    for (const Id& sub : NS::enumerable(entity->subentities())) {
      if (sub.as<NSEntityDescription>()->managedObjectModel().get() != model) {
        return entityPrefix(entity.get()) + u"sub-entity "_qs + sub.as<NSEntityDescription>()->name() +
               u" is not in the model"_qs;
      }
    }
  }
  return QString();
}

QString checkAttribute(const NSEntityDescription* entity, const NSAttributeDescription* attribute) {
  if (attribute->attributeType() == NSCompositeAttributeType) {
    return propertyPrefix(entity, attribute) + u"composite attributes are not supported"_qs;
  }
  if (!isKnownAttributeType(attribute->attributeType())) {
    return propertyPrefix(entity, attribute) + u"unknown attribute type "_qs +
           QString::number(attribute->attributeType());
  }
  return QString();
}

QString checkRelationship(const NSEntityDescription* entity, const NSRelationshipDescription* relationship,
                          const NSManagedObjectModel* model) {
  const QString prefix = propertyPrefix(entity, relationship);
  if (relationship->isOrdered()) return prefix + u"ordered relationships are not supported"_qs;
  const Ref<NSEntityDescription> destination = relationship->destinationEntity();
  if (!destination) return prefix + u"it has no destination"_qs;
  if (destination->managedObjectModel().get() != model) {
    return prefix + u"destination "_qs + destination->name() + u" is not in the model"_qs;
  }
  if (relationship->maxCount() != 0 && relationship->minCount() > relationship->maxCount()) {
    return prefix + u"minimum count above the maximum count"_qs;
  }
  if (relationship->deleteRule() > NSDenyDeleteRule) {
    return prefix + u"unknown delete rule "_qs + QString::number(relationship->deleteRule());
  }
  const Ref<NSRelationshipDescription> inverse = relationship->inverseRelationship();
  if (!inverse) {
    if (relationship->isToMany() && !relationship->isTransient()) {
      return prefix + u"a persistent to-many relationship needs an inverse"_qs;
    }
    return QString();
  }
  const Ref<NSEntityDescription> inverseEntity = inverse->entity();
  if (!inverseEntity || !destination->isKindOfEntity(inverseEntity)) {
    return prefix + u"inverse "_qs + inverse->name() + u" is not a relationship of "_qs + destination->name();
  }
  if (inverse->inverseRelationship().get() != relationship) {
    return prefix + u"inverse "_qs + inverse->name() + u" does not name it as its inverse"_qs;
  }
  const Ref<NSEntityDescription> back = inverse->destinationEntity();
  if (!back || !entity->isKindOfEntity(back)) {
    return prefix + u"inverse "_qs + inverse->name() + u" does not lead back to "_qs + entity->name();
  }
  if (relationship->isToMany() && !relationship->isTransient() && inverse->isTransient()) {
    return prefix + u"a persistent to-many relationship needs a persistent inverse"_qs;
  }
  if (inverse.get() == relationship && relationship->isToMany()) {
    return prefix + u"a to-many relationship cannot be its own inverse"_qs;
  }
  return QString();
}

QString checkProperties(const NSEntityDescription* entity, const NSManagedObjectModel* model) {
  QSet<QString> inherited;
  for (Ref<NSEntityDescription> parent = entity->superentity(); parent; parent = parent->superentity()) {
    for (const Ref<NSPropertyDescription>& property : ownProperties(parent.get())) inherited.insert(property->name());
  }
  QSet<QString> own;
  for (const Ref<NSPropertyDescription>& property : ownProperties(entity)) {
    if (!ModelFreezer::isIdentifier(property->name())) {
      return entityPrefix(entity) + u"property name \""_qs + property->name() + u"\" is not an ASCII identifier"_qs;
    }
    if (own.contains(property->name()) || inherited.contains(property->name())) {
      return entityPrefix(entity) + u"property name "_qs + property->name() + u" is used twice"_qs;
    }
    own.insert(property->name());
    QString problem;
    if (const auto* attribute = dynamic_cast<const NSAttributeDescription*>(property.get())) {
      problem = checkAttribute(entity, attribute);
    } else if (const auto* relationship = dynamic_cast<const NSRelationshipDescription*>(property.get())) {
      problem = checkRelationship(entity, relationship, model);
    } else {
      problem = propertyPrefix(entity, property.get()) + u"only attributes and relationships are supported"_qs;
    }
    if (!problem.isNull()) return problem;
  }
  return QString();
}

// Stored properties of one tree share a column per name: same-named ones must be of one
// kind and column type, and names may not differ by case only (Z<NAME> would be one column).
QString checkTreeColumns(const NSEntityDescription* root) {
  std::vector<const NSEntityDescription*> tree;
  collectTree(root, tree);
  std::map<QString, const NSPropertyDescription*> byColumn;
  for (const NSEntityDescription* entity : tree) {
    for (const Ref<NSPropertyDescription>& property : ownProperties(entity)) {
      if (property->isTransient()) continue;
      const auto* attribute = dynamic_cast<const NSAttributeDescription*>(property.get());
      const auto* relationship = dynamic_cast<const NSRelationshipDescription*>(property.get());
      if (relationship && relationship->isToMany()) continue;
      const QString column = ModelLayout::columnNameForPropertyName(property->name());
      auto [it, inserted] = byColumn.emplace(column, property.get());
      if (inserted) continue;
      const NSPropertyDescription* first = it->second;
      const QString prefix = propertyPrefix(entity, property.get());
      if (first->name() != property->name()) {
        return prefix + u"its column "_qs + column + u" is also the column of "_qs + first->name();
      }
      const auto* firstAttribute = dynamic_cast<const NSAttributeDescription*>(first);
      if (bool(attribute) != bool(firstAttribute)) {
        return prefix + u"an attribute and a relationship of one entity tree share the name"_qs;
      }
      if (attribute && RowCodec::columnTypeForAttributeType(attribute->attributeType()) !=
                           RowCodec::columnTypeForAttributeType(firstAttribute->attributeType())) {
        return prefix + u"same-named attributes of one entity tree need one storage class"_qs;
      }
    }
  }
  return QString();
}

QString checkIndexes(const NSEntityDescription* entity) {
  QSet<QString> names;
  for (const Id& value : NS::enumerable(entity->indexes())) {
    const Ref<NSFetchIndexDescription> index = value.as<NSFetchIndexDescription>();
    const QString prefix = entityPrefix(entity) + u"index "_qs + index->name() + u": "_qs;
    if (!ModelFreezer::isIdentifier(index->name())) {
      return entityPrefix(entity) + u"index name \""_qs + index->name() + u"\" is not an ASCII identifier"_qs;
    }
    if (names.contains(index->name())) return prefix + u"the name is used twice"_qs;
    names.insert(index->name());
    if (index->elements()->count() == 0) return prefix + u"it has no elements"_qs;
    for (const Id& e : NS::enumerable(index->elements())) {
      const Ref<NSPropertyDescription> property = e.as<NSFetchIndexElementDescription>()->property();
      if (!property || entity->propertyNamed(property->name()).get() != property.get()) {
        return prefix + u"an element names no property of the entity"_qs;
      }
      const auto* relationship = dynamic_cast<const NSRelationshipDescription*>(property.get());
      if (property->isTransient() || (relationship && relationship->isToMany())) {
        return prefix + u"property "_qs + property->name() + u" has no column"_qs;
      }
    }
  }
  return QString();
}

QString checkTemplates(const NSManagedObjectModel* model) {
  const Ref<NSDictionary> templates = model->fetchRequestTemplatesByName();
  for (const auto& [name, value] : *templates) {
    const Ref<NSFetchRequest> request = value.as<NSFetchRequest>();
    if (!request || !model->entityNamed(request->entityName())) {
      return u"fetch request template "_qs + NS::description(name) + u": entity "_qs +
             (request ? request->entityName() : QString()) + u" is not in the model"_qs;
    }
  }
  return QString();
}

// SQLite tables and indexes share one name space, compared without case.
QString checkLayoutNames(const ModelLayout& layout) {
  QSet<QString> names;
  const auto add = [&](const QString& name) {
    const QString folded = name.toUpper();
    if (names.contains(folded)) return false;
    names.insert(folded);
    return true;
  };
  for (const QString& fixed : {u"Z_PRIMARYKEY"_qs, u"Z_METADATA"_qs, u"Z_MODELCACHE"_qs}) add(fixed);
  for (const TableLayout& table : layout.tables()) {
    if (!add(table.name)) return u"table name "_qs + table.name + u" is used twice"_qs;
  }
  for (const JoinTableLayout& join : layout.joinTables()) {
    if (!add(join.name)) return u"table name "_qs + join.name + u" is used twice"_qs;
  }
  for (const IndexLayout& index : layout.indexes()) {
    if (!add(index.name)) return u"index name "_qs + index.name + u" is used twice"_qs;
  }
  return QString();
}

// MARK: Hash data
// Each field is framed (strings as a 32-bit big-endian byte count and UTF-8, flags as one
// byte, numbers as 64-bit big-endian), so no two different field lists give the same bytes.

void addString(QByteArray& out, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  char length[4];
  qToBigEndian(uint32_t(utf8.size()), length);
  out.append(length, 4);
  out.append(utf8);
}

void addFlag(QByteArray& out, bool flag) { out.append(flag ? '\1' : '\0'); }

void addNumber(QByteArray& out, uint64_t number) {
  char bytes[8];
  qToBigEndian(number, bytes);
  out.append(bytes, 8);
}

// name, storage class (attribute type) or destination, to-many, optional, hash modifier.
QByteArray propertyHashData(const NSPropertyDescription* property) {
  QByteArray data;
  addString(data, property->name());
  if (const auto* relationship = dynamic_cast<const NSRelationshipDescription*>(property)) {
    data.append('r');
    const Ref<NSEntityDescription> destination = relationship->destinationEntity();
    addString(data, destination ? destination->name() : QString());
    addFlag(data, relationship->isToMany());
  } else {
    data.append('a');
    const auto* attribute = dynamic_cast<const NSAttributeDescription*>(property);
    addNumber(data, attribute ? uint64_t(attribute->attributeType()) : 0);
    addFlag(data, false);
  }
  addFlag(data, property->isOptional());
  addString(data, property->versionHashModifier());
  return data;
}

QByteArray sha256(const QByteArray& data) { return QCryptographicHash::hash(data, QCryptographicHash::Sha256); }

}  // namespace

bool ModelFreezer::isIdentifier(const QString& name) {
  if (name.isEmpty()) return false;
  for (qsizetype i = 0; i < name.size(); ++i) {
    const char16_t c = name[i].unicode();
    const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    const bool digitOrUnderscore = (c >= u'0' && c <= u'9') || c == u'_';
    if (!letter && (i == 0 || !digitOrUnderscore)) return false;
  }
  return true;
}

QString ModelFreezer::firstProblem(const NSManagedObjectModel* model) {
  std::vector<Ref<NSEntityDescription>> entities;
  for (const Id& e : NS::enumerable(model->entities())) entities.push_back(e.as<NSEntityDescription>());
  QString problem = checkEntityNames(entities, model);
  if (!problem.isNull()) return problem;
  for (const Ref<NSEntityDescription>& entity : entities) {
    problem = checkProperties(entity.get(), model);
    if (problem.isNull()) problem = checkIndexes(entity.get());
    if (!problem.isNull()) return problem;
  }
  for (const Ref<NSEntityDescription>& entity : entities) {
    if (entity->superentity()) continue;
    problem = checkTreeColumns(entity.get());
    if (!problem.isNull()) return problem;
  }
  problem = checkTemplates(model);
  if (!problem.isNull()) return problem;
  return checkLayoutNames(*ModelLayout::compute(model));
}

QByteArray ModelFreezer::propertyVersionHash(const NSPropertyDescription* property) {
  return sha256(propertyHashData(property));
}

QByteArray ModelFreezer::entityVersionHash(const NSEntityDescription* entity) {
  QByteArray data;
  addString(data, entity->name());
  addFlag(data, entity->isAbstract());
  const Ref<NSEntityDescription> parent = entity->superentity();
  addString(data, parent ? parent->name() : QString());
  addString(data, entity->versionHashModifier());
  // Own and inherited non-transient properties in name order.
  std::map<QString, const NSPropertyDescription*> properties;
  for (const NSEntityDescription* e : entityChain(entity)) {
    for (const Ref<NSPropertyDescription>& property : ownProperties(e)) {
      if (!property->isTransient()) properties[property->name()] = property.get();
    }
  }
  for (const auto& [name, property] : properties) data.append(propertyHashData(property));
  return sha256(data);
}

bool ModelFreezer::freeze(const Ref<NSManagedObjectModel>& model, QString* problem) {
  HBAssert(model, "freezing needs a model");
  if (!model->isEditable()) return true;
  std::lock_guard lock(model->freezeMutex_);
  if (!model->isEditable()) return true;
  const QString found = firstProblem(model.get());
  if (!found.isNull()) {
    if (problem) *problem = found;
    return false;
  }
  Ref<NSMutableDictionary> entitiesByName = NSMutableDictionary::dictionary();
  Ref<NSMutableDictionary> hashes = NSMutableDictionary::dictionary();
  // Parents before children, so a child's slots start with its parent's.
  std::vector<NSEntityDescription*> ordered;
  for (const Ref<NSEntityDescription>& entity : model->entities_) {
    if (!entity->superentity_) {
      std::vector<const NSEntityDescription*> tree;
      collectTree(entity.get(), tree);
      for (const NSEntityDescription* e : tree) ordered.push_back(const_cast<NSEntityDescription*>(e));
    }
  }
  for (NSEntityDescription* entity : ordered) {
    entity->slotProperties_ =
        entity->superentity_ ? entity->superentity_->slotProperties_ : std::vector<NSPropertyDescription*>();
    for (const Ref<NSPropertyDescription>& property : entity->properties_) {
      property->slotIndex_ = int64_t(entity->slotProperties_.size());
      entity->slotProperties_.push_back(property.get());
      property->versionHash_ = propertyVersionHash(property.get());
      if (auto* relationship = dynamic_cast<NSRelationshipDescription*>(property.get())) {
        relationship->frozenDestination_ = relationship->destinationEntity().get();
        relationship->frozenInverse_ = relationship->inverseRelationship().get();
      }
    }
    entity->versionHash_ = entityVersionHash(entity);
    entity->propertiesByName_ = entity->propertiesByName();
    entity->attributesByName_ = entity->attributesByName();
    entity->relationshipsByName_ = entity->relationshipsByName();
    entitiesByName->setObjectForKey(entity, entity->name_);
    hashes->setObjectForKey(NSData::dataWithData(entity->versionHash_), entity->name_);
  }
  model->entitiesByName_ = entitiesByName->copy().as<NSDictionary>();
  model->versionHashes_ = hashes->copy().as<NSDictionary>();
  model->layout_ = ModelLayout::compute(model.get());
  // Observers (the HB model prepares itself) run inside the did-change, after the flag is
  // set; a freeze they start from another thread returns at the first test.
  HB::KeyValueScope notifyEditable(model.get(), HB_KEY("isEditable"));
  HB::KeyValueScope notifyEditableProperty(model.get(), HB_KEY("editable"));
  model->isFrozen_.store(true, std::memory_order_release);
  return true;
}

const ModelLayout& ModelFreezer::layout(const NSManagedObjectModel* model) {
  HBAssert(model && !model->isEditable() && model->layout_, "only a frozen model has a layout");
  return *model->layout_;
}
