// ModelCacheWriter: a frozen model and its layout as canonical JSON.
#include "HBFoundation/Platform/ObjectGraph/ModelCacheWriter-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/ModelFreezer-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/ModelLayout-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSAttributeDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace objectgraph {

namespace {

QJsonObject propertyObject(const NSPropertyDescription* property, const EntityLayout& entity,
                           const ModelLayout& layout) {
  QJsonObject object;
  object[u"name"_qs] = property->name();
  object[u"optional"_qs] = property->isOptional();
  object[u"transient"_qs] = property->isTransient();
  if (const auto* attribute = dynamic_cast<const NSAttributeDescription*>(property)) {
    object[u"type"_qs] = qint64(attribute->attributeType());
  } else if (const auto* relationship = dynamic_cast<const NSRelationshipDescription*>(property)) {
    object[u"destination"_qs] = relationship->destinationEntity() ? relationship->destinationEntity()->name() : QString();
    if (const Ref<NSRelationshipDescription> inverse = relationship->inverseRelationship())
      object[u"inverse"_qs] = inverse->name();
    object[u"toMany"_qs] = relationship->isToMany();
    object[u"deleteRule"_qs] = qint64(relationship->deleteRule());
    if (const JoinTableLayout* join = layout.joinTableForRelationship(relationship)) object[u"joinTable"_qs] = join->name;
  }
  const int64_t slot = property->slotIndex();
  if (slot >= 0 && size_t(slot) < entity.slotColumns.size() && entity.slotColumns[size_t(slot)])
    object[u"column"_qs] = entity.slotColumns[size_t(slot)]->name;
  return object;
}

}  // namespace

QByteArray ModelCacheWriter::canonicalJSON(const NSManagedObjectModel* model) {
  const ModelLayout& layout = ModelFreezer::layout(model);
  QJsonObject root;
  root[u"name"_qs] = model->name();
  QStringList identifiers;
  for (const Id& x : NS::enumerable(model->versionIdentifiers())) identifiers.append(Boxing<QString>::unbox(x));
  std::sort(identifiers.begin(), identifiers.end());
  root[u"versionIdentifiers"_qs] = QJsonArray::fromStringList(identifiers);

  QJsonArray entities;
  for (const EntityLayout& entry : layout.entities()) {
    const NSEntityDescription* entity = entry.entity;
    QJsonObject object;
    object[u"name"_qs] = entity->name();
    object[u"entityNumber"_qs] = qint64(entry.entityNumber);
    object[u"superNumber"_qs] = qint64(entry.superNumber);
    if (const Ref<NSEntityDescription> parent = entity->superentity()) object[u"parent"_qs] = parent->name();
    object[u"abstract"_qs] = entity->isAbstract();
    object[u"class"_qs] = entity->managedObjectClassName();
    object[u"versionHash"_qs] = QString::fromLatin1(entity->versionHash().toBase64());
    object[u"table"_qs] = entry.table->name;
    QJsonArray attributes, relationships;
    for (const Id& p : NS::enumerable(entity->properties())) {
      const auto* property = static_cast<const NSPropertyDescription*>(p.get());
      const QJsonObject described = propertyObject(property, entry, layout);
      (dynamic_cast<const NSAttributeDescription*>(property) ? attributes : relationships).append(described);
    }
    object[u"attributes"_qs] = attributes;
    object[u"relationships"_qs] = relationships;
    entities.append(object);
  }
  root[u"entities"_qs] = entities;

  QJsonArray joins;
  for (const JoinTableLayout& join : layout.joinTables()) {
    QJsonObject object;
    object[u"name"_qs] = join.name;
    object[u"firstColumn"_qs] = join.firstColumn;
    object[u"secondColumn"_qs] = join.secondColumn;
    object[u"entityA"_qs] = join.relationshipA->entity()->name();
    object[u"relationshipA"_qs] = join.relationshipA->name();
    object[u"entityB"_qs] = join.relationshipB->entity()->name();
    object[u"relationshipB"_qs] = join.relationshipB->name();
    joins.append(object);
  }
  root[u"joinTables"_qs] = joins;

  QJsonArray indexes;
  for (const IndexLayout& index : layout.indexes()) {
    QJsonObject object;
    object[u"name"_qs] = index.name;
    object[u"table"_qs] = index.table;
    object[u"columns"_qs] = QJsonArray::fromStringList(QStringList(index.columns.begin(), index.columns.end()));
    indexes.append(object);
  }
  root[u"indexes"_qs] = indexes;
  return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

}  // namespace objectgraph
