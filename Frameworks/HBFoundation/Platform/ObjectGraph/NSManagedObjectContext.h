// NSManagedObjectContext: a scratch pad of managed objects over a coordinator: registration,
// change processing, saving, fetching and undo registration.
#pragma once

#include "HBFoundation/Platform/Dispatch/ObjectRef.h"
#include "HBFoundation/Platform/Dispatch/Queue.h"
#include "HBFoundation/Platform/Foundation/NSUndoManager.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class NSArray;
class NSDictionary;
class NSError;
class NSFetchRequest;
class NSManagedObject;
class NSManagedObjectID;
class NSPersistentStore;
class NSPersistentStoreCoordinator;
class NSSet;
class NSUndoManager;

namespace objectgraph {

// The identity map: one object per ID per context, as raw pointers (the map does not keep its
// objects alive). One mutex guards it; lookups tryRetain under it (failure = absent), and an
// object's dealloc removes its own entry under it from any thread. Never release an object
// while holding the mutex: its dealloc would take it again.
struct IdentityMap {
  std::mutex mutex;
  std::unordered_map<Id, NSManagedObject*, NS::EqualHash, NS::EqualTo> objects;  // key: NSManagedObjectID

  Ref<NSManagedObject> lookup(const Id& objectID);
  void insert(const Id& objectID, NSManagedObject* object);
  void remove(const Id& objectID, const NSManagedObject* object);
  // tryRetains every live object and empties the map.
  std::vector<Ref<NSManagedObject>> takeAll();
  std::vector<Ref<NSManagedObject>> all();
};

// Objects in the order they were added, each once.
class ObjectSet {
public:
  bool insert(NSManagedObject* object);
  bool erase(NSManagedObject* object);
  bool contains(NSManagedObject* object) const { return index_.count(object); }
  bool empty() const { return items_.empty(); }
  size_t size() const { return items_.size(); }
  const std::vector<Ref<NSManagedObject>>& items() const { return items_; }
  void clear() {
    items_.clear();
    index_.clear();
  }
  Ref<NSSet> asSet() const;

private:
  std::vector<Ref<NSManagedObject>> items_;
  std::unordered_set<NSManagedObject*> index_;
};

}  // namespace objectgraph

// Confined to its queue: type 1 a private serial queue, type 2 the main queue (type 0 is
// refused). Its objects are used only on that queue (asserted with debug checks through the
// virtual isCurrentQueueForObjectAccess). Changes are gathered as they happen and processed in
// processPendingChanges (delete rules, undo registration, the objects-did-change notification);
// save writes them into the coordinator's stores. Notifications are posted on the context's
// queue through the default center.
class NSManagedObjectContext : public NSObject {
  HB_OBJECT(NSManagedObjectContext, NSObject)
public:
  // nil for the confinement type (0).
  Ref<NSManagedObjectContext> initWithConcurrencyType(NSManagedObjectContextConcurrencyType type);

  NSManagedObjectContextConcurrencyType concurrencyType() const { return type_; }
  virtual void performBlock(std::function<void()> block);
  virtual void performBlockAndWait(HB::FunctionRef<void()> block);
  // Whether the calling code runs as the context's queue (its block, or the main thread for
  // the main-queue type).
  virtual bool isCurrentQueueForObjectAccess() const;

  Ref<NSPersistentStoreCoordinator> persistentStoreCoordinator() const { return coordinator_; }
  void setPersistentStoreCoordinator(const Ref<NSPersistentStoreCoordinator>& coordinator);
  Ref<NSManagedObjectContext> parentContext() const { return nullptr; }  // nested contexts come later
  // An NSMergePolicy (NSMergePolicy.h); NSErrorMergePolicy by default.
  Id mergePolicy() const { return mergePolicy_; }
  void setMergePolicy(const Id& policy) { mergePolicy_ = policy; }
  Ref<NSUndoManager> undoManager() const { return undoManager_; }
  virtual void setUndoManager(const Ref<NSUndoManager>& undoManager);
  double stalenessInterval() const { return stalenessInterval_; }  // -1: the default
  void setStalenessInterval(double interval) { stalenessInterval_ = interval; }

  virtual void insertObject(const Ref<NSManagedObject>& object);
  // Only marks; processPendingChanges applies the delete rules.
  virtual void deleteObject(const Ref<NSManagedObject>& object);
  virtual void processPendingChanges();
  virtual bool saveError(Ref<NSError>* error);
  // Restores the last saved state (awakeFromSnapshotEvents(16)); inserted objects leave.
  void rollback();
  // Every registered object becomes a fault and loses its context.
  virtual void reset();
  // false: a saved object becomes a fault (unsaved changes dropped); true: the committed row
  // is read again under the object's changes (awakeFromSnapshotEvents(32)).
  void refreshObjectMergeChanges(const Ref<NSManagedObject>& object, bool mergeChanges);

  // The registered object, else a fault for the ID (never nil for a non-nil ID).
  Ref<NSManagedObject> objectWithID(const Ref<NSManagedObjectID>& objectID);
  // The object with its values, or nil with 133000 when its row is gone.
  Ref<NSManagedObject> existingObjectWithIDError(const Ref<NSManagedObjectID>& objectID, Ref<NSError>* error);
  // nil with an error on failure; an unknown entity name raises NSInvalidArgumentException.
  Ref<NSArray> executeFetchRequestError(const Ref<NSFetchRequest>& request, Ref<NSError>* error);
  bool obtainPermanentIDsForObjectsError(const Ref<NSArray>& objects, Ref<NSError>* error);
  void assignObjectToPersistentStore(const Ref<NSManagedObject>& object, const Ref<NSPersistentStore>& store);

  Ref<NSSet> insertedObjects() const;
  Ref<NSSet> updatedObjects() const;
  Ref<NSSet> deletedObjects() const;
  Ref<NSSet> registeredObjects() const;
  // Observable ("hasChanges").
  bool hasChanges() const { return hasChanges_; }

  // The registered object of an ID, without making one (nil when none).
  Ref<NSManagedObject> registeredObjectForID(const Ref<NSManagedObjectID>& objectID) const;

  // MARK: NSManagedObjectContext(HBExtensions)
  // Defined by the managed object layer (CoreData/NSManagedObjectContext-HBExtensions.cpp).
  virtual bool isMigrating() const;
  virtual bool isResetting() const;
  // deleteObject for each member of the collection (an HBEnumerable).
  void deleteObjects(const Id& objects);
  // Whether any updated object has changes in its persistent properties (an object changed
  // and set back to its saved values is updated but has none).
  bool hasUpdatesInPersistentProperties() const;
  // processPendingChanges, then the undo manager's disable / enable.
  virtual void disableUndoRegistration();
  virtual void enableUndoRegistration();
  // validateForInsert on the inserted objects, validateForUpdate on the updated ones,
  // validateForDelete on the deleted ones; stops at the first failure with its error.
  virtual bool hb_validateChangesForSave(Ref<NSError>* error);
  // Later, on the context's queue: the block runs under the given staleness interval, which
  // is restored afterwards.
  void withStalenessIntervalPerformBlock(double stalenessInterval, std::function<void()> block);

protected:
  NSManagedObjectContext();
  ~NSManagedObjectContext() override;
  void dealloc() override;

private:
  friend class NSManagedObject;
  friend class NSPersistentStoreCoordinator;

  // MARK: Invalidation (NSManagedObjectContext-Invalidation.cpp)
  // On the context's queue, after the store left the coordinator: its registered objects
  // become faults, their unsaved changes are dropped (logged), and objects-did-change lists
  // them under "invalidated". They stay registered; firing them raises
  // NSObjectInaccessibleException.
  void invalidateObjectsOfRemovedStore(const Ref<NSPersistentStore>& store);
  // Whether the ID names a store that left its coordinator (its rows are out of reach).
  static bool isIDOfRemovedStore(const NSManagedObjectID* objectID);

  void assertQueue() const;
  void processPendingChangesOnQueue();
  void registerObject(NSManagedObject* object);
  // A registered object for a row of a store (made as a fault holding the row when new; a
  // registered fault without a row takes it). refresh: a registered object takes the row under
  // its unsaved changes and is listed as refreshed (shouldRefreshRefetchedObjects).
  // storeIdentifier: the store's identifier, read once by the caller for all its rows.
  Ref<NSManagedObject> objectForRow(const objectgraph::RowRef& row, const Ref<NSPersistentStore>& store,
                                    const QString& storeIdentifier, bool refresh = false);
  Ref<NSManagedObject> makeObject(const Ref<NSManagedObjectID>& objectID);
  objectgraph::RowRef loadRow(NSManagedObject* object, Ref<NSError>* error);
  Ref<NSPersistentStore> storeForObject(NSManagedObject* object) const;
  void insertNewObject(NSManagedObject* object);
  void noteUpdated(NSManagedObject* object);
  void noteOldValue(NSManagedObject* object, const QString& key, const Id& value);
  void updateHasChanges();

  // MARK: Undo (NSManagedObjectContext-Undo.cpp)
  // A deleted object, as undo sees it:
  //   registered, pending deletion  --processing-->  registered, deleted (rules ran)
  //   registered, deleted           --save-->        left: no context, no identity-map entry,
  //                                                   its row gone (the undo action keeps it)
  //   either deleted state          --undo-->        registered again under its own ID, values
  //                                                   restored: updated when its row is in the
  //                                                   store, else inserted (a left object's row
  //                                                   is written again by the next save)
  // Each undone deletion is listed in pendingUndeleted_, so the redo deletes it again.
  // One action for this processing: deletes the inserted and undeleted objects, brings the
  // deleted ones back, gives updated ones their old values; then processes, which registers
  // the reverse (redo).
  void registerUndo(const std::vector<Ref<NSManagedObject>>& inserted, const std::vector<Ref<NSManagedObject>>& deleted,
                    const std::vector<Ref<NSManagedObject>>& undeleted);
  // Brings a deleted object back (registered here, or left through a save of this context)
  // with the values it had when deleted; false when it cannot come back here.
  bool undeleteObject(NSManagedObject* object, const std::vector<Id>& values);
  // Ends the deletion of a registered object: inserted again when it has no stored row, else
  // updated.
  void cancelDeletion(NSManagedObject* object);
  bool validateChanges(Ref<NSError>* error);
  void forgetObject(NSManagedObject* object);
  std::vector<Ref<NSManagedObject>> takeRegisteredObjects();

  // MARK: Merging and refreshing (NSManagedObjectContext-Merge.cpp)
  // The save's answer to conflicts reported by `store`: under the trump policy, when no store
  // committed yet and no updated row is gone, the objects take the persisted rows under their
  // changes and the answer is true (the save runs again, from processing); else false with
  // 133020 and the conflict list.
  bool resolveSaveConflicts(const std::vector<objectgraph::StoreConflict>& conflicts,
                            const Ref<NSPersistentStore>& store, const std::vector<Id>& committedStores,
                            const Ref<NSError>& underlying, Ref<NSError>* error);
  // `row` becomes the object's committed row: its changed properties stay, the others read the
  // new row (observers told of those whose value differs); then awakeFromSnapshotEvents(events).
  void adoptRowUnderChanges(NSManagedObject* object, const objectgraph::RowRef& row, NSSnapshotEventType events);
  // What objectForRow does with a fetched row for an object already registered.
  void takeFetchedRow(NSManagedObject* object, const objectgraph::RowRef& row, bool refresh);
  // A row's stored attributes and to-ones by name (to-ones as this context's objects, NSNull for nil).
  Ref<NSDictionary> snapshotOfRow(const objectgraph::RowRef& row);

  // MARK: Prefetching (NSManagedObjectContext-Prefetch.cpp)
  // After a fetch of objects: per key path, level by level, destinations' rows and to-many ID
  // sets are read in batches, so reading them later runs no store call.
  void prefetchRelationshipKeyPaths(const Ref<NSArray>& objects, const Ref<NSArray>& keyPaths);

  NSManagedObjectContextConcurrencyType type_ = NSPrivateQueueConcurrencyType;
  dispatch::QueueRef queue_;  // type 1
  std::atomic<std::thread::id> queueThread_{};
  Ref<NSPersistentStoreCoordinator> coordinator_;
  Ref<NSUndoManager> undoManager_;
  Id mergePolicy_;
  double stalenessInterval_ = -1;
  std::shared_ptr<objectgraph::IdentityMap> map_;
  objectgraph::ObjectSet inserted_, updated_, deleted_;                       // processed
  objectgraph::ObjectSet pendingInserted_, pendingUpdated_, pendingDeleted_;  // since the last processing
  std::unordered_set<NSManagedObject*> prepared_;  // pending deletions whose rules ran
  // For undo: the values of the keys before their first change since the last processing, and
  // each pending deletion's values.
  std::unordered_map<NSManagedObject*, std::vector<std::pair<QString, Id>>> oldValues_;
  std::unordered_map<NSManagedObject*, std::vector<Id>> deletedValues_;
  objectgraph::ObjectSet pendingUndeleted_;  // processed deletions undone since the last processing
  bool hasChanges_ = false;
  uint64_t changeCount_ = 0;  // raised by every change (willSave rounds)
  objectgraph::ObjectSet pendingRefreshed_;  // listed as "refreshed" by the next processing
};
