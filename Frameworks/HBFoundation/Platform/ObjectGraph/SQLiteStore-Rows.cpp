// SQLiteStore (Rows): reading rows and to-many IDs, one statement per call.
#include "HBFoundation/Platform/ObjectGraph/SQLiteStore-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/LockOrder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/ModelLayout-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSAttributeDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"
#include "HBFoundation/Platform/ObjectGraph/RowCodec-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteError-Internal.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"

#include <sqlite3.h>

#include <QStringList>

namespace objectgraph {

namespace {

// Reading fails as an operation of the open store.
constexpr int64_t kReadErrorCode = kOperationErrorCode;

StoredValue storedValueAt(const SQLiteStatement& statement, int column) {
  switch (statement.columnType(column)) {
    case SQLITE_INTEGER: return statement.columnInt64(column);
    case SQLITE_FLOAT: return statement.columnDouble(column);
    case SQLITE_TEXT: return statement.columnText(column);
    case SQLITE_BLOB: return statement.columnBlob(column);
    default: return std::monostate();
  }
}

Ref<NSError> corruptRowError(const QString& reason, const QString& path, const Ref<NSError>& underlying = nullptr) {
  Ref<NSMutableDictionary> info = NSMutableDictionary::dictionary();
  info->setObjectForKey(reason, QString(NSLocalizedFailureReasonErrorKey));
  if (!path.isNull()) info->setObjectForKey(path, QString(NSFilePathErrorKey));
  if (underlying) info->setObjectForKey(underlying, QString(NSUnderlyingErrorKey));
  return NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, NSFileReadCorruptFileError, info);
}

// " AND <alias>Z_ENT IN (…)" when the numbers are not every entity of the table; numbers are
// the file's integers, never caller text.
QString entityFilterSQL(const std::vector<int64_t>& numbers, size_t entitiesInTable, const QString& column) {
  if (numbers.size() >= entitiesInTable) return QString();
  QStringList list;
  for (int64_t n : numbers) list.append(QString::number(n));
  return u" AND "_qs + column + u" IN ("_qs + list.join(u',') + u')';
}

size_t entitiesInTree(const NSEntityDescription* root) {
  size_t count = 1;
  for (const Id& sub : NS::enumerable(root->subentities())) count += entitiesInTree(static_cast<NSEntityDescription*>(sub.get()));
  return count;
}

}  // namespace

QString SQLiteStore::rowColumnsSQL(const SQLiteTableMapping& table, const QString& alias) const {
  const QString prefix = quoted(alias) + u'.';
  QStringList columns = {prefix + u"Z_PK"_qs, prefix + u"Z_ENT"_qs, prefix + u"Z_OPT"_qs};
  const std::vector<ColumnLayout>& layoutColumns = table.layout->columns;
  for (const ColumnLayout& column : layoutColumns) columns.append(prefix + quoted(column.name));
  for (size_t i = 0; i < layoutColumns.size(); ++i) {
    if (table.destinationEntityColumn[i] < 0) continue;
    const auto* relationship = static_cast<const NSRelationshipDescription*>(layoutColumns[i].property);
    const SQLiteTableMapping* destination = tableForEntity(relationship->destinationEntity().get());
    // Unqualified names resolve in the subquery's own table first, also for a table joined
    // with itself.
    columns.append(u"(SELECT Z_ENT FROM "_qs + quoted(destination->layout->name) + u" WHERE Z_PK = "_qs + prefix +
                   quoted(layoutColumns[i].name) + u')');
  }
  return columns.join(u", "_qs);
}

Ref<NSManagedObjectID> SQLiteStore::destinationID(const NSRelationshipDescription* relationship, int64_t key,
                                                  int64_t entityNumber, const QString& storeIdentifier) const {
  Ref<NSEntityDescription> destination = relationship->destinationEntity();
  if (entityNumber) {
    const auto it = entitiesByFileNumber_.find(entityNumber);
    if (it != entitiesByFileNumber_.end() && it->second->isKindOfEntity(destination)) destination = it->second;
  }
  return ObjectIDFactory::permanentID(destination, Id(const_cast<SQLiteStore*>(this)), storeIdentifier, key);
}

RowRef SQLiteStore::readRow(SQLiteStatement& statement, const SQLiteTableMapping& table, int firstColumn,
                            const QString& storeIdentifier, Ref<NSError>* error) const {
  const int64_t number = statement.columnInt64(firstColumn + 1);
  const auto found = entitiesByFileNumber_.find(number);
  // Only a failing row needs the path: not copied per row.
  const auto path = [this] { return connection_ ? connection_->path() : QString(); };
  if (found == entitiesByFileNumber_.end())
    return failNil(error, corruptRowError(u"a row of %1 has the unknown entity number %2"_qs.arg(table.layout->name).arg(number), path()));
  auto row = std::make_shared<StoreRow>();
  row->entity = found->second;
  row->key = statement.columnInt64(firstColumn);
  row->version = statement.columnInt64(firstColumn + 2);
  const EntityLayout* entity = layout_->layoutForEntity(row->entity);
  const std::vector<NSPropertyDescription*>& properties = row->entity->slotProperties();
  row->values.resize(properties.size());
  const ColumnLayout* firstLayoutColumn = table.layout->columns.data();
  const ObjectIDResolver resolver = [this](const QString& uri) -> Ref<NSManagedObjectID> {
    const Ref<NSPersistentStoreCoordinator> coordinator = persistentStoreCoordinator();
    return coordinator ? coordinator->managedObjectIDForURIRepresentation(NSURL::URLWithString(uri)) : nullptr;
  };
  for (size_t slot = 0; slot < properties.size(); ++slot) {
    const ColumnLayout* column = slot < entity->slotColumns.size() ? entity->slotColumns[slot] : nullptr;
    if (!column) continue;
    const size_t index = size_t(column - firstLayoutColumn);
    const int at = firstColumn + table.valueColumn[index];
    if (statement.columnIsNull(at)) continue;
    if (const auto* attribute = dynamic_cast<const NSAttributeDescription*>(properties[slot])) {
      // Transformables are never written (no archiver yet), so none is read either.
      if (attribute->attributeType() == NSTransformableAttributeType) continue;
      Ref<NSError> decodeError;
      if (!RowCodec::decode(attribute->attributeType(), storedValueAt(statement, at), row->values[slot], &decodeError,
                            resolver))
        return failNil(error, corruptRowError(u"the value of %1 in row %2 of %3 does not decode"_qs.arg(
                                                  attribute->name()).arg(row->key).arg(table.layout->name),
                                              path(), decodeError));
    } else {
      const auto* relationship = static_cast<const NSRelationshipDescription*>(properties[slot]);
      const int entityColumn = table.destinationEntityColumn[index];
      const int64_t destinationNumber = entityColumn >= 0 ? statement.columnInt64(firstColumn + entityColumn) : 0;
      row->values[slot] = Id(destinationID(relationship, statement.columnInt64(at), destinationNumber, storeIdentifier));
    }
  }
  return row;
}

RowRef SQLiteStore::loadRowLocked(NSEntityDescription* entity, int64_t key, const QString& storeIdentifier,
                                  Ref<NSError>* error) {
  const SQLiteTableMapping* table = tableForEntity(entity);
  if (!table) return nullptr;
  SQLiteStatementLease select = connection_->statement(table->selectSQL + u" WHERE t0.Z_PK=?"_qs);
  if (!select) return failNil(error, connection_->errorWithCode(kReadErrorCode));
  select->bindInt64(1, key);
  switch (select->step()) {
    case SQLiteStep::Done: return nullptr;  // gone: no error
    case SQLiteStep::Failed: return failNil(error, connection_->errorWithCode(kReadErrorCode));
    case SQLiteStep::Row: break;
  }
  return readRow(*select, *table, 0, storeIdentifier, error);
}

RowRef SQLiteStore::loadRow(const Ref<NSManagedObjectID>& objectID, Ref<NSError>* error) {
  if (!objectID || objectID->isTemporaryID() || objectID->persistentStoreObject().get() != this) return nullptr;
  const QString storeIdentifier = identifier();
  ConnectionLockGuard lock(connectionMutex_);
  if (!requireConnection(error, kReadErrorCode)) return nullptr;
  return loadRowLocked(objectID->entity().get(), objectID->key(), storeIdentifier, error);
}

bool SQLiteStore::loadRows(NSEntityDescription* rootEntity, const std::vector<int64_t>& keys, std::vector<RowRef>& rows,
                           Ref<NSError>* error) {
  const QString storeIdentifier = identifier();
  ConnectionLockGuard lock(connectionMutex_);
  if (!requireConnection(error, kReadErrorCode)) return false;
  const SQLiteTableMapping* table = tableForEntity(rootEntity);
  if (!table || keys.empty()) return true;
  SQLiteStatementLease select = connection_->statement(table->selectSQL + u" WHERE t0.Z_PK IN hb_keys(?)"_qs);
  if (!select) return fail(error, connection_->errorWithCode(kReadErrorCode));
  select->bindKeys(1, &keys);
  std::unordered_map<int64_t, RowRef> byKey;
  for (;;) {
    const SQLiteStep step = select->step();
    if (step == SQLiteStep::Failed) return fail(error, connection_->errorWithCode(kReadErrorCode));
    if (step == SQLiteStep::Done) break;
    RowRef row = readRow(*select, *table, 0, storeIdentifier, error);
    if (!row) return false;
    byKey.emplace(row->key, std::move(row));
  }
  // In the order asked; keys without a row are left out.
  for (int64_t key : keys) {
    const auto it = byKey.find(key);
    if (it != byKey.end()) rows.push_back(it->second);
  }
  return true;
}

const SQLiteJoinMapping* SQLiteStore::joinForRelationship(const NSRelationshipDescription* relationship) const {
  const JoinTableLayout* join = layout_->joinTableForRelationship(relationship);
  if (!join) return nullptr;
  const auto it = joins_.find(join);
  return it == joins_.end() ? nullptr : &it->second;
}

// The destination IDs of a to-many for each owner key, in one statement: from the inverse
// to-one column of the destination table, or from the join table (with the destinations'
// Z_ENT from their table).
bool SQLiteStore::readRelationshipIDs(const NSRelationshipDescription* relationship, const std::vector<int64_t>& owners,
                                      std::unordered_map<int64_t, std::vector<Id>>& found,
                                      const QString& storeIdentifier, Ref<NSError>* error) {
  const Ref<NSRelationshipDescription> inverse = relationship->inverseRelationship();
  const Ref<NSEntityDescription> destination = relationship->destinationEntity();
  const SQLiteTableMapping* table = tableForEntity(destination.get());
  if (relationship->isTransient() || !inverse || inverse->isTransient() || !table) return true;
  QString sql;
  if (const SQLiteJoinMapping* join = joinForRelationship(relationship)) {
    const bool isA = join->layout->relationshipA == relationship;
    const QString owner = quoted(isA ? join->firstColumn : join->secondColumn);
    const QString other = quoted(isA ? join->secondColumn : join->firstColumn);
    sql = u"SELECT j."_qs + owner + u", j."_qs + other + u", d.Z_ENT FROM "_qs + quoted(join->name) + u" AS j JOIN "_qs +
          quoted(table->layout->name) + u" AS d ON d.Z_PK = j."_qs + other + u" WHERE j."_qs + owner +
          u" IN hb_keys(?) ORDER BY 1, 2"_qs;
  } else if (!inverse->isToMany()) {
    // Only rows of entities that have the inverse: a same-named to-one of a sibling entity
    // shares the column and may point elsewhere.
    const QString column = quoted(ModelLayout::columnNameForPropertyName(inverse->name()));
    const QString filter = entityFilterSQL(fileEntityNumbers(inverse->entity().get(), true),
                                           entitiesInTree(table->layout->root), u"Z_ENT"_qs);
    sql = u"SELECT "_qs + column + u", Z_PK, Z_ENT FROM "_qs + quoted(table->layout->name) + u" WHERE "_qs + column +
          u" IN hb_keys(?)"_qs + filter + u" ORDER BY 1, 2"_qs;
  } else {
    return true;
  }
  SQLiteStatementLease select = connection_->statement(sql);
  if (!select) return fail(error, connection_->errorWithCode(kReadErrorCode));
  select->bindKeys(1, &owners);
  for (;;) {
    const SQLiteStep step = select->step();
    if (step == SQLiteStep::Failed) return fail(error, connection_->errorWithCode(kReadErrorCode));
    if (step == SQLiteStep::Done) return true;
    found[select->columnInt64(0)].emplace_back(
        destinationID(relationship, select->columnInt64(1), select->columnInt64(2), storeIdentifier));
  }
}

Ref<NSSet> SQLiteStore::relationshipIDs(const StoreRow& row, const NSRelationshipDescription* relationship,
                                        Ref<NSError>* error) {
  // A row a save made carries its sets; rows read from the file carry none.
  const int64_t slot = relationship->slotIndex();
  if (slot >= 0 && size_t(slot) < row.values.size()) {
    if (Ref<NSSet> ids = row.values[size_t(slot)].as<NSSet>()) return ids;
  }
  const QString storeIdentifier = identifier();
  std::unordered_map<int64_t, std::vector<Id>> found;
  {
    ConnectionLockGuard lock(connectionMutex_);
    if (!requireConnection(error, kReadErrorCode)) return nullptr;
    if (!readRelationshipIDs(relationship, {row.key}, found, storeIdentifier, error)) return nullptr;
  }
  const auto it = found.find(row.key);
  return it == found.end() ? NSSet::set() : NSSet::setWithVector(it->second);
}

bool SQLiteStore::relationshipIDsForRows(const std::vector<RowRef>& rows, const NSRelationshipDescription* relationship,
                                         std::vector<Ref<NSSet>>& ids, Ref<NSError>* error) {
  const int64_t slot = relationship->slotIndex();
  const auto carried = [&](const RowRef& row) -> Ref<NSSet> {
    return slot >= 0 && size_t(slot) < row->values.size() ? row->values[size_t(slot)].as<NSSet>() : nullptr;
  };
  std::vector<int64_t> owners;
  for (const RowRef& row : rows) {
    if (!carried(row)) owners.push_back(row->key);
  }
  std::unordered_map<int64_t, std::vector<Id>> found;
  if (!owners.empty()) {
    const QString storeIdentifier = identifier();
    ConnectionLockGuard lock(connectionMutex_);
    if (!requireConnection(error, kReadErrorCode)) return false;
    if (!readRelationshipIDs(relationship, owners, found, storeIdentifier, error)) return false;
  }
  for (const RowRef& row : rows) {
    if (Ref<NSSet> set = carried(row)) {
      ids.push_back(set);
      continue;
    }
    const auto it = found.find(row->key);
    ids.push_back(it == found.end() ? NSSet::set() : NSSet::setWithVector(it->second));
  }
  return true;
}

}  // namespace objectgraph
