// ModelBuilder: models declared in C++, resolved by name and checked like read ones.
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/ModelFreezer-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchIndexDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchIndexElementDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"

#include <map>

using namespace objectgraph;

struct ModelBuilder::Impl {
  struct PendingRelationship {
    Ref<NSRelationshipDescription> relationship;
    QString destination;
    QString inverse;
  };
  struct PendingIndex {
    QString name;
    std::vector<QString> properties;
  };
  struct PendingEntity {
    Ref<NSEntityDescription> entity;
    QString parent;
    std::vector<Ref<NSPropertyDescription>> properties;
    std::vector<PendingIndex> indexes;
  };
  struct PendingTemplate {
    QString name, entity, predicate;
  };

  std::vector<PendingEntity> entities;
  std::vector<PendingRelationship> relationships;
  std::vector<PendingTemplate> templates;
  std::vector<QString> versionIdentifiers;
  Ref<NSMutableArray> foreignHashes = NSMutableArray::array();
  Ref<NSPropertyDescription> lastProperty;
  PendingRelationship* lastRelationship() {
    for (PendingRelationship& pending : relationships) {
      if (pending.relationship.get() == lastProperty.get()) return &pending;
    }
    return nullptr;
  }
  PendingEntity& lastEntity() {
    HBAssert(!entities.empty(), "declare an entity first");
    return entities.back();
  }
  Ref<NSAttributeDescription> lastAttribute() {
    Ref<NSAttributeDescription> attribute = lastProperty.as<NSAttributeDescription>();
    HBAssert(attribute, "the last property declared is not an attribute");
    return attribute;
  }
  Ref<NSRelationshipDescription> lastRelationshipDescription() {
    Ref<NSRelationshipDescription> relationship = lastProperty.as<NSRelationshipDescription>();
    HBAssert(relationship, "the last property declared is not a relationship");
    return relationship;
  }
};

ModelBuilder::ModelBuilder() : impl_(std::make_unique<Impl>()) {}
ModelBuilder::~ModelBuilder() = default;

ModelBuilder& ModelBuilder::versionIdentifiers(const std::vector<QString>& identifiers) {
  impl_->versionIdentifiers = identifiers;
  return *this;
}

ModelBuilder& ModelBuilder::acceptForeignVersionHashes(const Ref<NSDictionary>& hashes) {
  impl_->foreignHashes->addObject(hashes);
  return *this;
}

ModelBuilder& ModelBuilder::fetchRequestTemplate(const QString& name, const QString& entityName,
                                                 const QString& predicate) {
  impl_->templates.push_back({name, entityName, predicate});
  return *this;
}

ModelBuilder& ModelBuilder::entity(const QString& name) {
  Impl::PendingEntity pending;
  pending.entity = NSEntityDescription::alloc()->init();
  pending.entity->setName(name);
  impl_->entities.push_back(std::move(pending));
  impl_->lastProperty = nullptr;
  return *this;
}

ModelBuilder& ModelBuilder::className(const QString& className) {
  impl_->lastEntity().entity->setManagedObjectClassName(className);
  return *this;
}

ModelBuilder& ModelBuilder::parent(const QString& entityName) {
  impl_->lastEntity().parent = entityName;
  return *this;
}

ModelBuilder& ModelBuilder::abstract(bool abstract) {
  impl_->lastEntity().entity->setAbstract(abstract);
  return *this;
}

ModelBuilder& ModelBuilder::index(const QString& name, const std::vector<QString>& propertyNames) {
  impl_->lastEntity().indexes.push_back({name, propertyNames});
  return *this;
}

ModelBuilder& ModelBuilder::attribute(const QString& name, NSAttributeType type) {
  Ref<NSAttributeDescription> attribute = NSAttributeDescription::alloc()->init();
  attribute->setName(name);
  attribute->setAttributeType(type);
  impl_->lastEntity().properties.push_back(attribute);
  impl_->lastProperty = attribute;
  return *this;
}

ModelBuilder& ModelBuilder::toOne(const QString& name, const QString& destination) {
  Ref<NSRelationshipDescription> relationship = NSRelationshipDescription::alloc()->init();
  relationship->setName(name);
  relationship->setMaxCount(1);
  impl_->lastEntity().properties.push_back(relationship);
  impl_->relationships.push_back({relationship, destination, QString()});
  impl_->lastProperty = relationship;
  return *this;
}

ModelBuilder& ModelBuilder::toMany(const QString& name, const QString& destination) {
  toOne(name, destination);
  impl_->lastRelationshipDescription()->setMaxCount(0);
  return *this;
}

ModelBuilder& ModelBuilder::optional(bool optional) {
  HBAssert(impl_->lastProperty, "declare a property first");
  impl_->lastProperty->setOptional(optional);
  return *this;
}

ModelBuilder& ModelBuilder::transient(bool transient) {
  HBAssert(impl_->lastProperty, "declare a property first");
  impl_->lastProperty->setTransient(transient);
  return *this;
}

ModelBuilder& ModelBuilder::indexed(bool indexed) {
  HBAssert(impl_->lastProperty, "declare a property first");
  impl_->lastProperty->setIndexed(indexed);
  return *this;
}

ModelBuilder& ModelBuilder::defaultValue(const Id& value) {
  impl_->lastAttribute()->setDefaultValue(value);
  return *this;
}

ModelBuilder& ModelBuilder::valueTransformer(const QString& name) {
  impl_->lastAttribute()->setValueTransformerName(name);
  return *this;
}

ModelBuilder& ModelBuilder::versionHashModifier(const QString& modifier) {
  if (impl_->lastProperty) {
    impl_->lastProperty->setVersionHashModifier(modifier);
  } else {
    impl_->lastEntity().entity->setVersionHashModifier(modifier);
  }
  return *this;
}

ModelBuilder& ModelBuilder::renamingIdentifier(const QString& identifier) {
  if (impl_->lastProperty) {
    impl_->lastProperty->setRenamingIdentifier(identifier);
  } else {
    impl_->lastEntity().entity->setRenamingIdentifier(identifier);
  }
  return *this;
}

ModelBuilder& ModelBuilder::userInfo(const Ref<NSDictionary>& userInfo) {
  if (impl_->lastProperty) {
    impl_->lastProperty->setUserInfo(userInfo);
  } else {
    impl_->lastEntity().entity->setUserInfo(userInfo);
  }
  return *this;
}

ModelBuilder& ModelBuilder::inverse(const QString& name) {
  impl_->lastRelationshipDescription();
  impl_->lastRelationship()->inverse = name;
  return *this;
}

ModelBuilder& ModelBuilder::deleteRule(NSDeleteRule rule) {
  impl_->lastRelationshipDescription()->setDeleteRule(rule);
  return *this;
}

ModelBuilder& ModelBuilder::counts(uint64_t minCount, uint64_t maxCount) {
  const Ref<NSRelationshipDescription> relationship = impl_->lastRelationshipDescription();
  relationship->setMinCount(minCount);
  relationship->setMaxCount(maxCount);
  return *this;
}

ModelBuilder& ModelBuilder::ordered(bool ordered) {
  impl_->lastRelationshipDescription()->setOrdered(ordered);
  return *this;
}

Ref<NSPropertyDescription> ModelBuilder::lastProperty() const { return impl_->lastProperty; }

Ref<NSEntityDescription> ModelBuilder::lastEntity() const { return impl_->lastEntity().entity; }

Ref<NSManagedObjectModel> ModelBuilder::build(QString* problem) {
  const auto fail = [&](const QString& text) -> Ref<NSManagedObjectModel> {
    if (problem) *problem = text;
    return nullptr;
  };
  std::map<QString, Ref<NSEntityDescription>> byName;
  Ref<NSMutableArray> entities = NSMutableArray::array();
  for (Impl::PendingEntity& pending : impl_->entities) {
    byName.emplace(pending.entity->name(), pending.entity);
    entities->addObject(pending.entity);
    pending.entity->setProperties(NSArray::arrayWithVector(
        std::vector<Id>(pending.properties.begin(), pending.properties.end())));
  }
  // Parents: each parent lists its sub-entities in declaration order.
  std::map<QString, std::vector<Id>> children;
  for (const Impl::PendingEntity& pending : impl_->entities) {
    if (pending.parent.isNull()) continue;
    if (!byName.count(pending.parent)) {
      return fail(u"entity "_qs + pending.entity->name() + u": parent "_qs + pending.parent +
                  u" is not in the model"_qs);
    }
    children[pending.parent].push_back(pending.entity);
  }
  for (const auto& [parent, subs] : children) byName[parent]->setSubentities(NSArray::arrayWithVector(subs));
  for (const Impl::PendingRelationship& pending : impl_->relationships) {
    const auto prefix = [&] {
      return u"entity "_qs + pending.relationship->entity()->name() + u": relationship "_qs +
             pending.relationship->name() + u": "_qs;
    };
    const auto destination = byName.find(pending.destination);
    if (destination == byName.end()) {
      return fail(prefix() + u"destination "_qs + pending.destination + u" is not in the model"_qs);
    }
    pending.relationship->setDestinationEntity(destination->second);
    if (pending.inverse.isNull()) continue;
    const Ref<NSRelationshipDescription> inverse = destination->second->relationshipNamed(pending.inverse);
    if (!inverse) {
      return fail(prefix() + u"inverse "_qs + pending.inverse + u" is not a relationship of "_qs +
                  pending.destination);
    }
    pending.relationship->setInverseRelationship(inverse);
  }
  for (const Impl::PendingEntity& pending : impl_->entities) {
    Ref<NSMutableArray> indexes = NSMutableArray::array();
    for (const Impl::PendingIndex& index : pending.indexes) {
      Ref<NSMutableArray> elements = NSMutableArray::array();
      for (const QString& name : index.properties) {
        const Ref<NSPropertyDescription> property = pending.entity->propertyNamed(name);
        if (!property) {
          return fail(u"entity "_qs + pending.entity->name() + u": index "_qs + index.name + u": property "_qs +
                      name + u" is not in the entity"_qs);
        }
        elements->addObject(
            NSFetchIndexElementDescription::alloc()->initWithPropertyCollationType(property,
                                                                                   NSFetchIndexElementTypeBinary));
      }
      indexes->addObject(NSFetchIndexDescription::alloc()->initWithNameElements(index.name, elements));
    }
    pending.entity->setIndexes(indexes);
  }

  Ref<NSManagedObjectModel> model = NSManagedObjectModel::alloc()->init();
  model->setEntities(entities);
  std::vector<Id> identifiers(impl_->versionIdentifiers.begin(), impl_->versionIdentifiers.end());
  model->setVersionIdentifiers(NSSet::setWithVector(identifiers));
  model->setAcceptedForeignVersionHashSets(impl_->foreignHashes);
  for (const Impl::PendingTemplate& pending : impl_->templates) {
    Ref<NSFetchRequest> request = NSFetchRequest::fetchRequestWithEntityName(pending.entity);
    if (!pending.predicate.isNull()) {
      try {
        request->setPredicate(NSPredicate::predicateWithFormat(pending.predicate));
      } catch (const HB::ExceptionBox& e) {
        return fail(u"fetch request template "_qs + pending.name + u": "_qs + e.reason());
      }
    }
    model->setFetchRequestTemplateForName(request, pending.name);
  }
  const QString found = ModelFreezer::firstProblem(model.get());
  if (!found.isNull()) return fail(found);
  return model;
}
