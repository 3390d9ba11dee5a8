// InMemoryStore-Internal: the "InMemory" store type: rows in hash maps, nothing on disk.
#pragma once

#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"

#include <mutex>
#include <unordered_map>

namespace objectgraph {

// Rows keyed by root entity and key; keys from a counter per root entity; each save applied
// all or nothing under the store's mutex. Takes any URL ("memory" included) and has no file
// metadata. To-manys are kept in the row as NSSets of IDs (both sides are saved together).
// The rows' IDs hold the store: the rows go when the store leaves its coordinator.
class InMemoryStore : public NSPersistentStore {
  HB_OBJECT(InMemoryStore, NSPersistentStore)
public:
  QString type() const override;

  RowRef loadRow(const Ref<NSManagedObjectID>& objectID, Ref<NSError>* error) override;
  // Every row of the entity (and its sub-entities when asked) by key; the context does the rest.
  bool fetchRows(const FetchRowsQuery& query, FetchRowsAnswer& answer, Ref<NSError>* error) override;
  bool obtainKeys(NSEntityDescription* rootEntity, uint64_t count, std::vector<int64_t>& keys,
                  Ref<NSError>* error) override;
  bool saveChanges(const SaveChanges& changes, SaveFailure* failure, Ref<NSError>* error) override;
  // Only into an empty store (134070 otherwise); counters continue after the largest key.
  bool importRows(const std::vector<RowRef>& rows, Ref<NSError>* error) override;
  // Both drop every row: the rows' IDs hold this store, and once no coordinator reaches it
  // nothing reads them (its objects are invalidated), so keeping them would keep it forever.
  void willRemoveFromPersistentStoreCoordinator(const Ref<NSPersistentStoreCoordinator>& coordinator) override;
  void coordinatorWillDeallocate() override;

protected:
  InMemoryStore() = default;
  ~InMemoryStore() override;

private:
  void dropRows();

  std::mutex rowsMutex_;
  std::unordered_map<const NSEntityDescription*, std::unordered_map<int64_t, RowRef>> tables_;
  std::unordered_map<const NSEntityDescription*, int64_t> counters_;
};

}  // namespace objectgraph
