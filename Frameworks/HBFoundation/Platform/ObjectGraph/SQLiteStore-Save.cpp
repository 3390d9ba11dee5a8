// SQLiteStore (Save): one transaction per save: deletions, updates with the row-version check,
// insertions, join rows, Z_MAX and metadata; all of it or nothing.
#include "HBFoundation/Platform/ObjectGraph/SQLiteStore-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/LockOrder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/ModelLayout-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSAttributeDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"
#include "HBFoundation/Platform/ObjectGraph/RowCodec-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteError-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteMetadata-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLitePrimaryKeyTable-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteTransaction-Internal.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"

#include <QStringList>

#include <unordered_set>

namespace objectgraph {

namespace {

void bindStored(SQLiteStatement& statement, int index, const StoredValue& value) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) statement.bindNull(index);
        else if constexpr (std::is_same_v<T, int64_t>) statement.bindInt64(index, v);
        else if constexpr (std::is_same_v<T, double>) statement.bindDouble(index, v);
        else if constexpr (std::is_same_v<T, QString>) statement.bindText(index, v);
        else statement.bindBlob(index, v);
      },
      value);
}

Ref<NSError> saveErrorWithUnderlying(const QString& reason, const QString& path, const Ref<NSError>& underlying) {
  Ref<NSMutableDictionary> info = NSMutableDictionary::dictionary();
  info->setObjectForKey(reason, QString(NSLocalizedFailureReasonErrorKey));
  if (!path.isNull()) info->setObjectForKey(path, QString(NSFilePathErrorKey));
  if (underlying) info->setObjectForKey(underlying, QString(NSUnderlyingErrorKey));
  return NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, kSaveErrorCode, info);
}

// The stored of an entity stored in columns of its table.
std::vector<size_t> columnSlots(const EntityLayout& entity) {
  std::vector<size_t> stored;
  for (size_t slot = 0; slot < entity.slotColumns.size(); ++slot) {
    if (entity.slotColumns[slot]) stored.push_back(slot);
  }
  return stored;
}

}  // namespace

bool SQLiteStore::bindColumns(SQLiteStatement& statement, int firstIndex, const StoreRow& row,
                              const std::vector<size_t>& stored, Ref<NSError>* error) const {
  const std::vector<NSPropertyDescription*>& properties = row.entity->slotProperties();
  int index = firstIndex;
  for (size_t slot : stored) {
    const Id& value = slot < row.values.size() ? row.values[slot] : Id();
    if (const auto* attribute = dynamic_cast<const NSAttributeDescription*>(properties[slot])) {
      if (!value || attribute->attributeType() == NSTransformableAttributeType) {
        statement.bindNull(index++);
        continue;
      }
      StoredValue encoded;
      Ref<NSError> encodeError;
      if (!RowCodec::encode(attribute->attributeType(), value, encoded, &encodeError, attribute->name()))
        return fail(error, saveErrorWithUnderlying(u"the value of %1.%2 cannot be stored"_qs.arg(
                                                       row.entity->name(), attribute->name()),
                                                   connection_->path(), encodeError));
      bindStored(statement, index++, encoded);
    } else {
      const Ref<NSManagedObjectID> destination = value.as<NSManagedObjectID>();
      if (!destination) {
        statement.bindNull(index++);
      } else if (destination->isTemporaryID() || destination->persistentStoreObject().get() != this) {
        return fail(error, refusalError(kSaveErrorCode, u"%1.%2 names an object without a key of this store"_qs.arg(
                                                            row.entity->name(), properties[slot]->name()),
                                        connection_->path()));
      } else {
        statement.bindInt64(index++, destination->key());
      }
    }
  }
  return true;
}

bool SQLiteStore::insertRow(const StoreRow& row, Ref<NSError>* error) {
  const EntityLayout* entity = layout_->layoutForEntity(row.entity);
  const SQLiteTableMapping* table = tableForEntity(row.entity);
  auto text = insertTexts_.find(entity);
  if (text == insertTexts_.end()) {
    InsertText made;
    made.stored = columnSlots(*entity);
    QStringList columns = {u"Z_PK"_qs, u"Z_ENT"_qs, u"Z_OPT"_qs};
    for (size_t slot : made.stored) columns.append(quoted(entity->slotColumns[slot]->name));
    made.sql = u"INSERT INTO "_qs + quoted(table->layout->name) + u" ("_qs + columns.join(u", "_qs) +
               u") VALUES (?"_qs + u", ?"_qs.repeated(columns.size() - 1) + u')';
    text = insertTexts_.emplace(entity, std::move(made)).first;
  }
  const std::vector<size_t>& stored = text->second.stored;
  SQLiteStatementLease insert = connection_->statement(text->second.sql);
  if (!insert) return fail(error, connection_->errorWithCode(kSaveErrorCode));
  insert->bindInt64(1, row.key);
  insert->bindInt64(2, fileEntityNumber(row.entity));
  insert->bindInt64(3, row.version);
  if (!bindColumns(*insert, 4, row, stored, error)) return false;
  if (!insert->run()) return fail(error, connection_->errorWithCode(kSaveErrorCode));
  return true;
}

// Only the columns that changed since the row the context read; the version test is in the
// statement, so a row another writer changed meanwhile matches nothing.
bool SQLiteStore::updateRow(const StoreRow& row, const StoreRow* from, bool* conflicted, Ref<NSError>* error) {
  const EntityLayout* entity = layout_->layoutForEntity(row.entity);
  const SQLiteTableMapping* table = tableForEntity(row.entity);
  std::vector<size_t> stored;
  for (size_t slot : columnSlots(*entity)) {
    const bool same = from && slot < from->values.size() && slot < row.values.size() &&
                      NS::isEqual(row.values[slot], from->values[slot]);
    if (!same) stored.push_back(slot);
  }
  QString sql = u"UPDATE "_qs + quoted(table->layout->name) + u" SET Z_OPT=?"_qs;
  for (size_t slot : stored) sql += u", "_qs + quoted(entity->slotColumns[slot]->name) + u"=?"_qs;
  sql += u" WHERE Z_PK=? AND Z_OPT=?"_qs;
  SQLiteStatementLease update = connection_->statement(sql);
  if (!update) return fail(error, connection_->errorWithCode(kSaveErrorCode));
  update->bindInt64(1, row.version);
  if (!bindColumns(*update, 2, row, stored, error)) return false;
  const int next = 2 + int(stored.size());
  update->bindInt64(next, row.key);
  update->bindInt64(next + 1, from ? from->version : row.version - 1);
  if (!update->run()) return fail(error, connection_->errorWithCode(kSaveErrorCode));
  *conflicted = connection_->changes() == 0;
  return true;
}

bool SQLiteStore::deleteRow(NSEntityDescription* entity, int64_t key, int64_t expectedVersion, bool* conflicted,
                            Ref<NSError>* error) {
  const SQLiteTableMapping* table = tableForEntity(entity);
  *conflicted = false;
  if (!table) return true;
  const QString sql = u"DELETE FROM "_qs + quoted(table->layout->name) + u" WHERE Z_PK=?"_qs +
                      (expectedVersion ? u" AND Z_OPT=?"_qs : QString());
  SQLiteStatementLease remove = connection_->statement(sql);
  if (!remove) return fail(error, connection_->errorWithCode(kSaveErrorCode));
  remove->bindInt64(1, key);
  if (expectedVersion) remove->bindInt64(2, expectedVersion);
  if (!remove->run()) return fail(error, connection_->errorWithCode(kSaveErrorCode));
  // Nothing deleted: the row is gone already (what the deletion wanted) or has another version.
  *conflicted = expectedVersion && connection_->changes() == 0;
  // The object leaves every many-to-many it is in, on both sides.
  const Ref<NSEntityDescription> kind(entity);
  for (const auto& [layout, join] : joins_) {
    for (const bool first : {true, false}) {
      const NSRelationshipDescription* side = first ? layout->relationshipA : layout->relationshipB;
      if (!kind->isKindOfEntity(side->entity())) continue;
      SQLiteStatementLease clear = connection_->statement(u"DELETE FROM "_qs + quoted(join.name) + u" WHERE "_qs +
                                                          quoted(first ? join.firstColumn : join.secondColumn) +
                                                          u"=?"_qs);
      if (!clear) return fail(error, connection_->errorWithCode(kSaveErrorCode));
      clear->bindInt64(1, key);
      if (!clear->run()) return fail(error, connection_->errorWithCode(kSaveErrorCode));
    }
  }
  return true;
}

// Join rows are written from side A's set (the inverse keeps side B's equal); only the pairs
// that differ from the file are deleted or inserted.
bool SQLiteStore::writeJoinRows(const StoreRow& row, const StoreRow* from, bool inserted, Ref<NSError>* error) {
  const std::vector<NSPropertyDescription*>& properties = row.entity->slotProperties();
  for (size_t slot = 0; slot < properties.size() && slot < row.values.size(); ++slot) {
    const auto* relationship = dynamic_cast<const NSRelationshipDescription*>(properties[slot]);
    if (!relationship || !relationship->isToMany() || relationship->isTransient()) continue;
    const SQLiteJoinMapping* join = joinForRelationship(relationship);
    if (!join || join->layout->relationshipA != relationship) continue;
    const Ref<NSSet> wanted = row.values[slot].as<NSSet>();
    if (!wanted) continue;  // not given: unchanged
    if (from && slot < from->values.size() && NS::isEqual(Id(wanted), from->values[slot])) continue;
    std::unordered_set<int64_t> want;
    for (const Id& x : NS::enumerable(wanted)) {
      const Ref<NSManagedObjectID> id = x.as<NSManagedObjectID>();
      if (!id || id->isTemporaryID() || id->persistentStoreObject().get() != this)
        return fail(error, refusalError(kSaveErrorCode, u"%1.%2 holds an object without a key of this store"_qs.arg(
                                                            row.entity->name(), relationship->name()),
                                        connection_->path()));
      want.insert(id->key());
    }
    std::unordered_set<int64_t> have;
    const QString first = quoted(join->firstColumn), second = quoted(join->secondColumn), name = quoted(join->name);
    if (!inserted) {
      SQLiteStatementLease select =
          connection_->statement(u"SELECT "_qs + second + u" FROM "_qs + name + u" WHERE "_qs + first + u"=?"_qs);
      if (!select) return fail(error, connection_->errorWithCode(kSaveErrorCode));
      select->bindInt64(1, row.key);
      for (SQLiteStep step; (step = select->step()) != SQLiteStep::Done;) {
        if (step == SQLiteStep::Failed) return fail(error, connection_->errorWithCode(kSaveErrorCode));
        have.insert(select->columnInt64(0));
      }
    }
    for (int64_t key : have) {
      if (want.count(key)) continue;
      SQLiteStatementLease remove = connection_->statement(u"DELETE FROM "_qs + name + u" WHERE "_qs + first +
                                                           u"=? AND "_qs + second + u"=?"_qs);
      if (!remove) return fail(error, connection_->errorWithCode(kSaveErrorCode));
      remove->bindInt64(1, row.key);
      remove->bindInt64(2, key);
      if (!remove->run()) return fail(error, connection_->errorWithCode(kSaveErrorCode));
    }
    for (int64_t key : want) {
      if (have.count(key)) continue;
      SQLiteStatementLease insert = connection_->statement(u"INSERT INTO "_qs + name + u" ("_qs + first + u", "_qs +
                                                           second + u") VALUES (?, ?)"_qs);
      if (!insert) return fail(error, connection_->errorWithCode(kSaveErrorCode));
      insert->bindInt64(1, row.key);
      insert->bindInt64(2, key);
      if (!insert->run()) return fail(error, connection_->errorWithCode(kSaveErrorCode));
    }
  }
  return true;
}

// Keys are reserved in memory (obtainKeys), but another coordinator or process may write the
// same file: the file's Z_MAX, read inside the save's transaction, tells which keys it drew
// since this store last looked. New rows keyed in that range could meet its rows; the counters
// move above it, so the caller's next keys are free.
bool SQLiteStore::takeKeysOfNewRows(const std::vector<RowRef>& inserted, bool* taken, Ref<NSError>* error) {
  *taken = false;
  std::unordered_map<const NSEntityDescription*, int64_t> seenBefore;
  for (const RowRef& row : inserted) {
    const NSEntityDescription* root = row->entity->rootEntity();
    auto seen = seenBefore.find(root);
    if (seen == seenBefore.end()) {
      KeyCounter& counter = keys_.at(root);
      int64_t fileMax = 0;
      if (!SQLitePrimaryKeyTable::readMax(*connection_, tables_.at(root).rootNumber, &fileMax, error)) return false;
      seen = seenBefore.emplace(root, counter.fileMax).first;
      if (fileMax > counter.fileMax) {
        counter.fileMax = fileMax;
        counter.next = std::max(counter.next, fileMax);
      }
    }
    if (row->key > seen->second && row->key <= keys_.at(root).fileMax) *taken = true;
  }
  return true;
}

bool SQLiteStore::saveChanges(const SaveChanges& changes, SaveFailure* failure, Ref<NSError>* error) {
  const Ref<NSURL> url = URL();
  const QString path = url ? url->path() : QString();
  if (isReadOnly()) return fail(error, refusalError(kSaveErrorCode, u"the store was added read-only"_qs, path));
  // Transformable values would need a keyed archive, which this platform layer does not have
  // yet: refused rather than silently dropped.
  for (const auto* rows : {&changes.inserted, &changes.updated}) {
    for (const RowRef& row : *rows) {
      const std::vector<NSPropertyDescription*>& properties = row->entity->slotProperties();
      for (size_t slot = 0; slot < properties.size() && slot < row->values.size(); ++slot) {
        const auto* attribute = dynamic_cast<const NSAttributeDescription*>(properties[slot]);
        if (attribute && !attribute->isTransient() && attribute->attributeType() == NSTransformableAttributeType &&
            row->values[slot])
          return fail(error, refusalError(kSaveErrorCode,
                                          u"%1.%2 is transformable: such values cannot be stored yet, since the platform "
                                          u"layer has no keyed archiver"_qs.arg(row->entity->name(), attribute->name()),
                                          path));
      }
    }
  }
  const QString storeIdentifier = identifier();
  ConnectionLockGuard lock(connectionMutex_);
  if (!requireConnection(error, kSaveErrorCode)) return false;
  if (connection_->isReadOnly())
    return fail(error, refusalError(kSaveErrorCode, u"the store file is read-only"_qs, connection_->path()));
  const uint64_t generation = metadataGeneration_;
  const Ref<NSDictionary> metadata = generation != writtenMetadataGeneration_ ? this->metadata() : nullptr;

  SQLiteTransaction transaction(*connection_);
  if (!transaction.begin(error)) return false;
  if (!changes.inserted.empty()) {
    bool taken = false;
    if (!takeKeysOfNewRows(changes.inserted, &taken, error)) return false;
    if (taken) {
      transaction.rollback();
      if (failure) failure->keysTaken = true;
      return fail(error, refusalError(kSaveErrorCode,
                                      u"another writer of the file drew keys given to the new objects"_qs, path));
    }
  }
  std::vector<StoreConflict> found;
  for (size_t i = 0; i < changes.deleted.size(); ++i) {
    const Ref<NSManagedObjectID>& id = changes.deleted[i];
    const int64_t expected = i < changes.deletedVersions.size() ? changes.deletedVersions[i] : 0;
    bool conflicted = false;
    if (!deleteRow(id->entity().get(), id->key(), expected, &conflicted, error)) return false;
    if (!conflicted) continue;
    Ref<NSError> readError;
    RowRef persisted = loadRowLocked(id->entity().get(), id->key(), storeIdentifier, &readError);
    if (readError) return fail(error, saveErrorWithUnderlying(u"a conflicting row could not be read"_qs, path, readError));
    if (persisted) found.push_back({persisted->entity, id->key(), expected, persisted});
  }
  for (size_t i = 0; i < changes.updated.size(); ++i) {
    const StoreRow& row = *changes.updated[i];
    const StoreRow* from = i < changes.updatedFrom.size() ? changes.updatedFrom[i].get() : nullptr;
    bool conflicted = false;
    if (!updateRow(row, from, &conflicted, error)) return false;
    if (conflicted) {
      Ref<NSError> readError;
      RowRef persisted = loadRowLocked(row.entity, row.key, storeIdentifier, &readError);
      if (readError) return fail(error, saveErrorWithUnderlying(u"a conflicting row could not be read"_qs, path, readError));
      found.push_back({row.entity, row.key, from ? from->version : row.version - 1, persisted});
      continue;
    }
    if (!writeJoinRows(row, from, false, error)) return false;
  }
  if (!found.empty()) {
    transaction.rollback();
    if (failure) failure->conflicts.insert(failure->conflicts.end(), found.begin(), found.end());
    return fail(error, refusalError(NSManagedObjectMergeError,
                                    u"%1 row(s) changed or were deleted since they were read"_qs.arg(found.size()), path));
  }
  std::unordered_map<const NSEntityDescription*, int64_t> used;
  for (const RowRef& row : changes.inserted) {
    if (!insertRow(*row, error) || !writeJoinRows(*row, nullptr, true, error)) return false;
    int64_t& largest = used[row->entity->rootEntity()];
    largest = std::max(largest, row->key);
  }
  // Z_MAX on the roots' rows: the larger of the keys used and reserved, or of what the file
  // holds when another writer drew more.
  std::vector<std::pair<KeyCounter*, int64_t>> raised;
  for (auto& [root, counter] : keys_) {
    const auto it = used.find(root);
    const int64_t max = std::max(counter.next, it == used.end() ? 0 : it->second);
    if (max <= counter.fileMax) continue;
    if (!SQLitePrimaryKeyTable::raiseMax(*connection_, tables_.at(root).rootNumber, max, error)) return false;
    raised.emplace_back(&counter, max);
  }
  if (metadata && !SQLiteMetadata::write(*connection_, metadata, error)) return false;
  if (!transaction.commit(error)) return false;
  for (auto& [counter, max] : raised) {
    counter->fileMax = max;
    counter->next = std::max(counter->next, max);
  }
  writtenMetadataGeneration_ = generation;
  return true;
}

}  // namespace objectgraph
