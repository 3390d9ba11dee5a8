// ModelLayout-Internal: the on-disk layout of a frozen model: tables, columns, entity
// numbers, join tables and indexes, with their SQLite names.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class NSAttributeDescription;
class NSEntityDescription;
class NSManagedObjectModel;
class NSPropertyDescription;
class NSRelationshipDescription;

namespace objectgraph {

// Every name here is made of the model's names, which the checks restrict to ASCII
// identifiers ([A-Za-z][A-Za-z0-9_]*), and of fixed parts, so each is a valid SQLite
// identifier as it stands; DDL may still quote them.

// One column of an entity tree's table, Z<NAME> (name upper-cased in ASCII): one per
// non-transient attribute name and per non-transient to-one name of the tree.
struct ColumnLayout {
  QString name;        // "ZIDINEVENT_"
  QString type;        // "INTEGER", "NUMERIC", "REAL", "TEXT" or "BLOB"
  // The first declaration of the name met in Z_ENT order; same-named properties of other
  // entities of the tree share the column.
  NSPropertyDescription* property = nullptr;
  bool isToOne = false;  // holds the destination's Z_PK
};

struct IndexLayout {
  QString name;                  // "ZEVENT_ZCOMMIT_INDEX", "Z_Log_uniqueIDNumber"
  QString table;
  std::vector<QString> columns;  // with " DESC" where an element is descending
};

// Z<ROOT>: one per root entity, for the root and all its sub-entities.
struct TableLayout {
  QString name;                       // "ZEVENT"
  NSEntityDescription* root = nullptr;
  std::vector<ColumnLayout> columns;  // after Z_PK, Z_ENT, Z_OPT; in Z_ENT order, then declared order
  const ColumnLayout* columnNamed(const QString& name) const;
};

// A many-to-many pair: Z_<EA><RA> with columns Z_<EA><RB> (A's key) and Z_<EB><RA> (B's
// key), A being the side whose (entity name, relationship name) sorts first.
struct JoinTableLayout {
  QString name;
  QString firstColumn;   // A's key
  QString secondColumn;  // B's key; indexed
  NSRelationshipDescription* relationshipA = nullptr;
  NSRelationshipDescription* relationshipB = nullptr;
};

struct EntityLayout {
  NSEntityDescription* entity = nullptr;
  int64_t entityNumber = 0;  // Z_ENT
  int64_t superNumber = 0;   // Z_SUPER; 0 for roots
  const TableLayout* table = nullptr;
  // For each slot (NSEntityDescription::slotProperties) the column in `table`; nullptr for
  // transient properties and to-manys.
  std::vector<const ColumnLayout*> slotColumns;
};

// Computed once when a model freezes and immutable afterwards; raw pointers into the model,
// valid while it lives.
class ModelLayout {
public:
  // The model's entities must have passed the checks (ModelChecker).
  static std::unique_ptr<ModelLayout> compute(const NSManagedObjectModel* model);

  // Depth first, roots and siblings in name order; entities[i] has Z_ENT i + 1.
  const std::vector<EntityLayout>& entities() const { return entities_; }
  const std::vector<TableLayout>& tables() const { return tables_; }
  const std::vector<JoinTableLayout>& joinTables() const { return joinTables_; }
  // Z_ENT and to-one columns of each table, indexed attributes, the entities' indexes and the
  // join tables' second columns.
  const std::vector<IndexLayout>& indexes() const { return indexes_; }

  const EntityLayout* layoutForEntity(const NSEntityDescription* entity) const;
  const EntityLayout* layoutForEntityNumber(int64_t number) const;
  const JoinTableLayout* joinTableForRelationship(const NSRelationshipDescription* relationship) const;

  // "Z" + the name upper-cased in ASCII.
  static QString columnNameForPropertyName(const QString& name);

private:
  std::vector<EntityLayout> entities_;
  std::vector<TableLayout> tables_;
  std::vector<JoinTableLayout> joinTables_;
  std::vector<IndexLayout> indexes_;
  std::unordered_map<const NSEntityDescription*, size_t> entityIndex_;
  std::unordered_map<const NSRelationshipDescription*, size_t> joinIndex_;
};

}  // namespace objectgraph
