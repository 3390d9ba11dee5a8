// ModelLayout: entity numbers, tables, columns, join tables and index names of a model.
#include "HBFoundation/Platform/ObjectGraph/ModelLayout-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/NSAttributeDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchIndexDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchIndexElementDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"
#include "HBFoundation/Platform/ObjectGraph/RowCodec-Internal.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"

#include <algorithm>
#include <set>

using namespace objectgraph;

namespace {

std::vector<NSEntityDescription*> sortedByName(std::vector<NSEntityDescription*> entities) {
  std::sort(entities.begin(), entities.end(),
            [](const NSEntityDescription* a, const NSEntityDescription* b) { return a->name() < b->name(); });
  return entities;
}

void numberDepthFirst(NSEntityDescription* entity, std::vector<NSEntityDescription*>& out) {
  out.push_back(entity);
  std::vector<NSEntityDescription*> children;
  for (const Id& sub : NS::enumerable(entity->subentities())) children.push_back(sub.as<NSEntityDescription>().get());
  for (NSEntityDescription* child : sortedByName(std::move(children))) numberDepthFirst(child, out);
}

bool hasColumn(const NSPropertyDescription* property) {
  if (property->isTransient()) return false;
  const auto* relationship = dynamic_cast<const NSRelationshipDescription*>(property);
  return !relationship || !relationship->isToMany();
}

QString upper(const QString& name) { return name.toUpper(); }  // names are ASCII

}  // namespace

QString ModelLayout::columnNameForPropertyName(const QString& name) { return u'Z' + upper(name); }

const ColumnLayout* TableLayout::columnNamed(const QString& name) const {
  for (const ColumnLayout& column : columns) {
    if (column.name == name) return &column;
  }
  return nullptr;
}

std::unique_ptr<ModelLayout> ModelLayout::compute(const NSManagedObjectModel* model) {
  auto layout = std::make_unique<ModelLayout>();
  std::vector<NSEntityDescription*> roots;
  for (const Id& e : NS::enumerable(model->entities())) {
    NSEntityDescription* entity = e.as<NSEntityDescription>().get();
    if (!entity->superentity()) roots.push_back(entity);
  }
  roots = sortedByName(std::move(roots));

  // Entity numbers, and which root each entity's table belongs to.
  std::vector<NSEntityDescription*> numbered;
  std::vector<size_t> tableOfEntity;
  for (NSEntityDescription* root : roots) {
    const size_t first = numbered.size();
    numberDepthFirst(root, numbered);
    tableOfEntity.resize(numbered.size(), layout->tables_.size());
    TableLayout table;
    table.name = columnNameForPropertyName(root->name());
    table.root = root;
    for (size_t i = first; i < numbered.size(); ++i) {
      for (const Id& p : NS::enumerable(numbered[i]->properties())) {
        NSPropertyDescription* property = p.as<NSPropertyDescription>().get();
        if (!hasColumn(property)) continue;
        const QString name = columnNameForPropertyName(property->name());
        if (table.columnNamed(name)) continue;  // same-named properties of the tree share it
        ColumnLayout column;
        column.name = name;
        column.property = property;
        if (const auto* attribute = dynamic_cast<const NSAttributeDescription*>(property)) {
          column.type = RowCodec::columnTypeForAttributeType(attribute->attributeType());
        } else {
          column.type = u"INTEGER"_qs;
          column.isToOne = true;
        }
        table.columns.push_back(std::move(column));
      }
    }
    layout->tables_.push_back(std::move(table));
  }

  for (size_t i = 0; i < numbered.size(); ++i) {
    layout->entityIndex_[numbered[i]] = i;
  }
  for (size_t i = 0; i < numbered.size(); ++i) {
    NSEntityDescription* entity = numbered[i];
    EntityLayout entry;
    entry.entity = entity;
    entry.entityNumber = int64_t(i + 1);
    if (const Ref<NSEntityDescription> parent = entity->superentity()) {
      entry.superNumber = int64_t(layout->entityIndex_.at(parent.get()) + 1);
    }
    entry.table = &layout->tables_[tableOfEntity[i]];
    // Slots as freezing assigns them: inherited first, each entity's own in declared order.
    std::vector<const NSEntityDescription*> chain;
    for (const NSEntityDescription* e = entity; e; e = e->superentity().get()) chain.insert(chain.begin(), e);
    for (const NSEntityDescription* e : chain) {
      for (const Id& p : NS::enumerable(e->properties())) {
        const NSPropertyDescription* property = p.as<NSPropertyDescription>().get();
        entry.slotColumns.push_back(
            hasColumn(property) ? entry.table->columnNamed(columnNameForPropertyName(property->name())) : nullptr);
      }
    }
    layout->entities_.push_back(std::move(entry));
  }

  // Many-to-many pairs, each once, A being the side whose (entity, name) sorts first.
  for (const EntityLayout& entry : layout->entities_) {
    for (const Id& p : NS::enumerable(entry.entity->properties())) {
      auto* relationship = dynamic_cast<NSRelationshipDescription*>(p.get());
      if (!relationship || relationship->isTransient() || !relationship->isToMany()) continue;
      const Ref<NSRelationshipDescription> inverse = relationship->inverseRelationship();
      if (!inverse || !inverse->isToMany() || inverse->isTransient() || !inverse->entity()) continue;
      const auto key = [](const NSRelationshipDescription* r) { return std::pair(r->entity()->name(), r->name()); };
      if (!(key(relationship) < key(inverse.get()))) continue;  // made from the other side
      const auto entityA = layout->layoutForEntity(relationship->entity().get());
      const auto entityB = layout->layoutForEntity(inverse->entity().get());
      if (!entityA || !entityB) continue;
      const QString ea = QString::number(entityA->entityNumber), eb = QString::number(entityB->entityNumber);
      JoinTableLayout join;
      join.name = u"Z_"_qs + ea + upper(relationship->name());
      join.firstColumn = u"Z_"_qs + ea + upper(inverse->name());
      join.secondColumn = u"Z_"_qs + eb + upper(relationship->name());
      join.relationshipA = relationship;
      join.relationshipB = inverse.get();
      layout->joinIndex_[relationship] = layout->joinTables_.size();
      layout->joinIndex_[inverse.get()] = layout->joinTables_.size();
      layout->joinTables_.push_back(std::move(join));
    }
  }

  // Indexes: Z_ENT and to-one columns, indexed attributes, then the entities' indexes.
  std::set<QString> made;
  const auto addIndex = [&](IndexLayout index) {
    if (made.insert(index.name).second) layout->indexes_.push_back(std::move(index));
  };
  for (const TableLayout& table : layout->tables_) {
    addIndex({table.name + u"_Z_ENT_INDEX"_qs, table.name, {u"Z_ENT"_qs}});
    for (const ColumnLayout& column : table.columns) {
      if (column.isToOne) addIndex({table.name + u'_' + column.name + u"_INDEX"_qs, table.name, {column.name}});
    }
  }
  for (const EntityLayout& entry : layout->entities_) {
    for (const Id& p : NS::enumerable(entry.entity->properties())) {
      const NSPropertyDescription* property = p.as<NSPropertyDescription>().get();
      if (!property->isIndexed() || !hasColumn(property)) continue;
      const QString column = columnNameForPropertyName(property->name());
      addIndex({entry.table->name + u'_' + column + u"_INDEX"_qs, entry.table->name, {column}});
    }
  }
  for (const EntityLayout& entry : layout->entities_) {
    for (const Id& i : NS::enumerable(entry.entity->indexes())) {
      const Ref<NSFetchIndexDescription> index = i.as<NSFetchIndexDescription>();
      IndexLayout made;
      made.name = u"Z_"_qs + entry.entity->name() + u'_' + index->name();
      made.table = entry.table->name;
      for (const Id& e : NS::enumerable(index->elements())) {
        const Ref<NSFetchIndexElementDescription> element = e.as<NSFetchIndexElementDescription>();
        const Ref<NSPropertyDescription> property = element->property();
        if (!property) continue;
        made.columns.push_back(columnNameForPropertyName(property->name()) +
                               (element->isAscending() ? QString() : u" DESC"_qs));
      }
      addIndex(std::move(made));
    }
  }
  for (const JoinTableLayout& join : layout->joinTables_) {
    addIndex({join.name + u'_' + join.secondColumn + u"_INDEX"_qs, join.name, {join.secondColumn}});
  }
  return layout;
}

const EntityLayout* ModelLayout::layoutForEntity(const NSEntityDescription* entity) const {
  const auto it = entityIndex_.find(entity);
  return it == entityIndex_.end() ? nullptr : &entities_[it->second];
}

const EntityLayout* ModelLayout::layoutForEntityNumber(int64_t number) const {
  if (number < 1 || uint64_t(number) > entities_.size()) return nullptr;
  return &entities_[size_t(number - 1)];
}

const JoinTableLayout* ModelLayout::joinTableForRelationship(const NSRelationshipDescription* relationship) const {
  const auto it = joinIndex_.find(relationship);
  return it == joinIndex_.end() ? nullptr : &joinTables_[it->second];
}
