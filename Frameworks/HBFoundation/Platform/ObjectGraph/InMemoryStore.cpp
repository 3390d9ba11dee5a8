// InMemoryStore: rows in hash maps, one all-or-nothing change set per save.
#include "HBFoundation/Platform/ObjectGraph/InMemoryStore-Internal.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"

HB_IMPLEMENT_CLASS_NAMED(objectgraph::InMemoryStore, NSPersistentStore, "_HBInMemoryStore") {}

namespace objectgraph {

InMemoryStore::~InMemoryStore() = default;

QString InMemoryStore::type() const { return NSInMemoryStoreType; }

RowRef InMemoryStore::loadRow(const Ref<NSManagedObjectID>& objectID, Ref<NSError>*) {
  if (!objectID || objectID->isTemporaryID() || objectID->persistentStoreObject().get() != this) return nullptr;
  std::lock_guard lock(rowsMutex_);
  auto table = tables_.find(objectID->entity()->rootEntity());
  if (table == tables_.end()) return nullptr;
  auto row = table->second.find(objectID->key());
  return row == table->second.end() ? nullptr : row->second;
}

bool InMemoryStore::fetchRows(const FetchRowsQuery& query, FetchRowsAnswer& answer, Ref<NSError>*) {
  NSEntityDescription* entity = query.entity;
  const bool includesSubentities = query.includesSubentities;
  std::vector<RowRef>& rows = answer.rows;
  std::lock_guard lock(rowsMutex_);
  auto table = tables_.find(entity->rootEntity());
  if (table == tables_.end()) return true;
  for (const auto& [key, row] : table->second) {
    if (row->entity == entity || (includesSubentities && row->entity->isKindOfEntity(entity))) rows.push_back(row);
  }
  // Hash order is no order a caller may see twice alike: give rows by key.
  std::sort(rows.begin(), rows.end(), [](const RowRef& a, const RowRef& b) { return a->key < b->key; });
  return true;
}

bool InMemoryStore::obtainKeys(NSEntityDescription* rootEntity, uint64_t count, std::vector<int64_t>& keys,
                               Ref<NSError>*) {
  std::lock_guard lock(rowsMutex_);
  int64_t& counter = counters_[rootEntity->rootEntity()];
  for (uint64_t i = 0; i < count; ++i) keys.push_back(++counter);
  return true;
}

bool InMemoryStore::saveChanges(const SaveChanges& changes, SaveFailure* saveFailure, Ref<NSError>* error) {
  auto failure = [&](int64_t code, const QString& reason) {
    if (error) {
      *error = NSError::errorWithDomainCodeUserInfo(
          NSCocoaErrorDomain, code, NSDictionary::of({{Id(QStringLiteral("NSDebugDescription")), Id(reason)}}));
    }
    return false;
  };
  if (isReadOnly()) return failure(NSPersistentStoreSaveError, QStringLiteral("The store is read-only."));
  std::lock_guard lock(rowsMutex_);
  // Check first, so nothing is applied when anything fails: each updated or deleted row must
  // still have the version the context read.
  std::vector<StoreConflict> found;
  for (size_t i = 0; i < changes.updated.size(); ++i) {
    const RowRef& row = changes.updated[i];
    const RowRef from = i < changes.updatedFrom.size() ? changes.updatedFrom[i] : nullptr;
    const int64_t expected = from ? from->version : row->version - 1;
    auto& table = tables_[row->entity->rootEntity()];
    auto it = table.find(row->key);
    if (it == table.end()) {
      found.push_back({row->entity, row->key, expected, nullptr});
    } else if (it->second->version != expected) {
      found.push_back({row->entity, row->key, expected, it->second});
    }
  }
  for (size_t i = 0; i < changes.deleted.size(); ++i) {
    const Ref<NSManagedObjectID>& id = changes.deleted[i];
    const int64_t expected = i < changes.deletedVersions.size() ? changes.deletedVersions[i] : 0;
    auto& table = tables_[id->entity()->rootEntity()];
    auto it = table.find(id->key());
    // A row already gone is what the deletion wanted; only a changed one conflicts.
    if (it != table.end() && expected != 0 && it->second->version != expected) {
      found.push_back({id->entity().get(), id->key(), expected, it->second});
    }
  }
  if (!found.empty()) {
    if (saveFailure) saveFailure->conflicts.insert(saveFailure->conflicts.end(), found.begin(), found.end());
    return failure(NSManagedObjectMergeError, QStringLiteral("Rows changed since they were read."));
  }
  for (const RowRef& row : changes.inserted) tables_[row->entity->rootEntity()][row->key] = row;
  for (const RowRef& row : changes.updated) tables_[row->entity->rootEntity()][row->key] = row;
  for (const Ref<NSManagedObjectID>& id : changes.deleted) tables_[id->entity()->rootEntity()].erase(id->key());
  return true;
}

bool InMemoryStore::importRows(const std::vector<RowRef>& rows, Ref<NSError>* error) {
  std::vector<RowRef> copies = rowsRepointedHere(rows);
  std::lock_guard lock(rowsMutex_);
  for (const auto& [root, table] : tables_) {
    if (!table.empty()) {
      if (error) *error = unsupportedOperationError(QStringLiteral("importing rows into a store that has rows"));
      return false;
    }
  }
  for (RowRef& row : copies) {
    NSEntityDescription* root = row->entity->rootEntity();
    int64_t& counter = counters_[root];
    counter = std::max(counter, row->key);
    tables_[root][row->key] = std::move(row);
  }
  return true;
}

void InMemoryStore::willRemoveFromPersistentStoreCoordinator(const Ref<NSPersistentStoreCoordinator>& coordinator) {
  super::willRemoveFromPersistentStoreCoordinator(coordinator);
  dropRows();
}

void InMemoryStore::coordinatorWillDeallocate() {
  super::coordinatorWillDeallocate();
  dropRows();
}

void InMemoryStore::dropRows() {
  std::unordered_map<const NSEntityDescription*, std::unordered_map<int64_t, RowRef>> rows;
  {
    std::lock_guard lock(rowsMutex_);
    rows.swap(tables_);
  }
  // Released outside the lock: rows release IDs, and IDs their entities and stores.
}

}  // namespace objectgraph
