// InMemoryStore: rows in hash maps, one all-or-nothing change set per save.
#include "HBFoundation/Platform/ObjectGraph/InMemoryStore-Internal.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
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

bool InMemoryStore::fetchRows(NSEntityDescription* entity, bool includesSubentities, const Ref<NSFetchRequest>&,
                              std::vector<RowRef>& rows, Ref<NSError>*) {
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

bool InMemoryStore::saveChanges(const SaveChanges& changes, Ref<NSError>* error) {
  if (isReadOnly()) {
    if (error) {
      *error = NSError::errorWithDomainCodeUserInfo(
          NSCocoaErrorDomain, NSPersistentStoreSaveError,
          NSDictionary::of({{Id(QStringLiteral("NSDebugDescription")), Id(QStringLiteral("The store is read-only."))}}));
    }
    return false;
  }
  std::lock_guard lock(rowsMutex_);
  // Check first, so nothing is applied when anything fails.
  for (const RowRef& row : changes.updated) {
    auto& table = tables_[row->entity->rootEntity()];
    if (!table.count(row->key)) {
      if (error) {
        *error = NSError::errorWithDomainCodeUserInfo(
            NSCocoaErrorDomain, NSPersistentStoreSaveError,
            NSDictionary::of({{Id(QStringLiteral("NSDebugDescription")), Id(QStringLiteral("A saved row is gone."))}}));
      }
      return false;
    }
  }
  for (const RowRef& row : changes.inserted) tables_[row->entity->rootEntity()][row->key] = row;
  for (const RowRef& row : changes.updated) tables_[row->entity->rootEntity()][row->key] = row;
  for (const Ref<NSManagedObjectID>& id : changes.deleted) tables_[id->entity()->rootEntity()].erase(id->key());
  return true;
}

}  // namespace objectgraph
