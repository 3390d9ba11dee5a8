// NSPersistentStore: one store of a coordinator, and the small interface through which
// contexts load, fetch and save its rows.
#pragma once

#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class NSDictionary;
class NSEntityDescription;
class NSError;
class NSFileHandle;
class NSNumber;
class NSFetchRequest;
class NSManagedObjectID;
class NSManagedObjectModel;
class NSPersistentStoreCoordinator;
class NSRelationshipDescription;
class NSSet;
class NSURL;

namespace objectgraph {

// The committed values of one object: immutable once a store hands it out, shared by every
// context and thread. values has one entry per slot of the entity (slotProperties): an
// attribute's value; a to-one's destination NSManagedObjectID or nil; a to-many's NSSet of
// destination IDs when the store keeps them in the row, else nil (the store answers them
// through relationshipIDs); transient properties nil.
struct StoreRow {
  NSEntityDescription* entity = nullptr;  // the concrete entity, kept alive by the model
  int64_t key = 0;
  int64_t version = 0;  // Z_OPT: 1 after the first save, raised by each save that changes the row
  std::vector<Id> values;
};
using RowRef = std::shared_ptr<const StoreRow>;

// What one save asks of one store; all of it is applied or none.
struct SaveChanges {
  std::vector<RowRef> inserted;     // keys obtained through obtainKeys
  std::vector<RowRef> updated;      // whole rows, version already raised
  std::vector<RowRef> updatedFrom;  // the committed row each update started from (same index)
  std::vector<Ref<NSManagedObjectID>> deleted;
  // The version of each deleted object's row when the context read it (same index); 0 when
  // it never read the row, which is then deleted whatever its version.
  std::vector<int64_t> deletedVersions;
};

// An updated or deleted row that another writer changed or deleted after the context read
// it (optimistic locking on the version): the store applies nothing of that save.
struct StoreConflict {
  NSEntityDescription* entity = nullptr;  // the concrete entity of the object
  int64_t key = 0;
  int64_t expectedVersion = 0;  // the version the context read
  RowRef persisted;             // the row committed now; nil when it was deleted
};

// Why a save applied nothing, besides its error.
struct SaveFailure {
  // Rows changed by another writer since they were read: the merge policy decides.
  std::vector<StoreConflict> conflicts;
  // Another writer of the file drew keys the save's new rows were given: the keys it draws
  // from now on are above them, so taking new keys and saving again can succeed.
  bool keysTaken = false;
};

// One fetch as a context asks it of a store, with what the context knows of its own changes.
struct FetchRowsQuery {
  NSEntityDescription* entity = nullptr;  // resolved against the coordinator's model
  bool includesSubentities = true;
  const NSFetchRequest* request = nullptr;  // predicate, sorts, limit, offset; held by the caller
  // Keys (in this store, of the entity's tree) of the context's updated and deleted objects:
  // the context evaluates those objects itself, so a store leaves their rows out where it can.
  std::vector<int64_t> excludedKeys;
  // The context merges rows of its own (pending objects, other stores' rows) and re-applies
  // sorts and range: a store that applies the range gives the first offset+limit rows.
  bool mergesRows = false;
  // Only the number of results is wanted and nothing is merged: a store that evaluates the
  // whole request may answer the count alone.
  bool countOnly = false;
};

// What a store did of a fetch: the context does in memory what is not marked done.
struct FetchRowsAnswer {
  std::vector<RowRef> rows;
  bool excludedKeysApplied = false;
  bool predicateApplied = false;  // every row satisfies the whole predicate
  bool sorted = false;            // rows in the sort descriptors' order
  bool offsetApplied = false;
  bool limitApplied = false;      // with mergesRows: the first offset+limit rows
  bool counted = false;           // `count` answers (offset and limit applied); rows is empty
  uint64_t count = 0;
};

}  // namespace objectgraph

// The store interface the context saves and fetches through (the "backend"); each member is a
// virtual whose base body fails with 134070, so a store type implements what it supports.
// Stores guard their own state; calls come from the context's queue, under no framework lock,
// and never call back into a context:
//   loadRow          the committed row of an ID (nil and no error: the row is gone);
//   relationshipIDs  the destination IDs of a to-many of a row (base: the row's own NSSet);
//   loadRows         the rows of several keys of one entity tree at once (batch faulting,
//                    prefetching); keys without a row are left out (base: loadRow per key);
//   relationshipIDsForRows  a to-many's destination IDs for several rows at once, in the
//                    rows' order (base: relationshipIDs per row);
//   fetchRows        rows of an entity (and its sub-entities when asked) for a fetch: at least
//                    every row that satisfies the predicate (all of them, when the store filters
//                    nothing); the answer says what the store applied (excluded keys,
//                    predicate, order, offset, limit, or a count alone) and the context does the
//                    rest in memory, merging its pending changes;
//   obtainKeys       `count` new keys of a root entity's table, never reused while open;
//   saveChanges      inserts, updates and deletes in one transaction, all or nothing; rows
//                    whose version differs from the one read are listed in the failure's
//                    conflicts and fail the save with 133020; new rows whose keys another
//                    writer of the file drew meanwhile fail it with keysTaken set;
//   importRows       migration into a store just added: another store's rows, keys and
//                    versions kept, every to-many slot an NSSet of IDs; IDs may name the
//                    other store (the receiver re-points them at itself by entity and key).
//                    All or nothing; keys are never handed out again by obtainKeys.
// The coordinator owns its stores; a store holds its coordinator without ownership.
class NSPersistentStore : public NSObject {
  HB_OBJECT(NSPersistentStore, NSObject)
public:
  struct ClassMethods : NSObject::ClassMethods {
    // The class-level metadata of a store file; stores without files answer nil / false.
    virtual Ref<NSDictionary> metadataForPersistentStoreWithURLError(const Ref<NSURL>& url, Ref<NSError>* error);
    virtual bool setMetadataForPersistentStoreWithURLError(const Ref<NSDictionary>& metadata, const Ref<NSURL>& url,
                                                           Ref<NSError>* error);
    // Migration to a URL. Types whose stores are files answer true and write the whole new
    // file (rows as for importRows, the metadata as given) before the store is added, so a
    // crash leaves no file or a whole one; an existing file is refused. Others are added
    // first and filled through importRows. The base: no files; writing fails with 134070.
    virtual bool storesLiveInFiles() { return false; }
    virtual bool writeStoreFileWithRows(const Ref<NSURL>& url, const Ref<NSManagedObjectModel>& model,
                                        const Ref<NSDictionary>& metadata, const std::vector<objectgraph::RowRef>& rows,
                                        const Ref<NSDictionary>& options, Ref<NSError>* error);
  };

  Ref<NSPersistentStore> initWithPersistentStoreCoordinatorConfigurationNameURLOptions(
      const Ref<NSPersistentStoreCoordinator>& coordinator, const QString& configurationName, const Ref<NSURL>& url,
      const Ref<NSDictionary>& options);

  // nil once removed from its coordinator.
  Ref<NSPersistentStoreCoordinator> persistentStoreCoordinator() const;
  QString configurationName() const { return configurationName_; }
  // The store's UUID ("NSStoreUUID" of its metadata), upper case.
  QString identifier() const;
  void setIdentifier(const QString& identifier);
  virtual QString type() const;  // "" for the base
  Ref<NSURL> URL() const;
  virtual void setURL(const Ref<NSURL>& url);
  Ref<NSDictionary> options() const;
  bool isReadOnly() const;
  Ref<NSDictionary> metadata() const;
  virtual void setMetadata(const Ref<NSDictionary>& metadata);
  // Reads or makes the metadata when the store is added; the base makes it: the framework's
  // keys stamped with a new UUID (objectgraph::MetadataStamp).
  virtual bool loadMetadata(Ref<NSError>* error);
  virtual void didAddToPersistentStoreCoordinator(const Ref<NSPersistentStoreCoordinator>& coordinator);
  virtual void willRemoveFromPersistentStoreCoordinator(const Ref<NSPersistentStoreCoordinator>& coordinator);
  // Called by a coordinator being deallocated for each store it still holds: from then on no
  // coordinator reaches the store (IDs may still name it). The base does nothing.
  virtual void coordinatorWillDeallocate();

  // MARK: Backend (see above)
  virtual objectgraph::RowRef loadRow(const Ref<NSManagedObjectID>& objectID, Ref<NSError>* error);
  virtual Ref<NSSet> relationshipIDs(const objectgraph::StoreRow& row, const NSRelationshipDescription* relationship,
                                     Ref<NSError>* error);
  virtual bool loadRows(NSEntityDescription* rootEntity, const std::vector<int64_t>& keys,
                        std::vector<objectgraph::RowRef>& rows, Ref<NSError>* error);
  virtual bool relationshipIDsForRows(const std::vector<objectgraph::RowRef>& rows,
                                      const NSRelationshipDescription* relationship, std::vector<Ref<NSSet>>& ids,
                                      Ref<NSError>* error);
  virtual bool fetchRows(const objectgraph::FetchRowsQuery& query, objectgraph::FetchRowsAnswer& answer,
                         Ref<NSError>* error);
  virtual bool obtainKeys(NSEntityDescription* rootEntity, uint64_t count, std::vector<int64_t>& keys,
                          Ref<NSError>* error);
  virtual bool saveChanges(const objectgraph::SaveChanges& changes, objectgraph::SaveFailure* failure,
                           Ref<NSError>* error);
  virtual bool importRows(const std::vector<objectgraph::RowRef>& rows, Ref<NSError>* error);

  // MARK: NSPersistentStore(HBExtensions)
  // Defined in HBFoundation/CoreData/NSPersistentStore-HBExtensions.cpp. Kept file information
  // and the file observer are associated objects ("hollbeck.NSPersistentStore.hb_…").

  // The document the store belongs to, by its coordinator class's documentURLForPersistentStore
  // (the store's URL for other coordinators and for a store without one).
  Ref<NSURL> documentURL() const;
  // "HBStoreCustomUUID" of the metadata when not empty, else the platform identifier.
  QString customIdentifier() const;
  // Through the coordinator, only when it differs; written with the next save or commitMetadata.
  void setCustomIdentifier(const QString& identifier);
  // Writes the store's metadata into its file now; true at once for an in-memory store.
  bool commitMetadata(Ref<NSError>* error);
  // The inode of the store's file when last seen (NSURL(HBExtensions).fileSystemNode).
  Ref<NSNumber> hb_fileSystemNode();
  void setHb_fileSystemNode(const Ref<NSNumber>& node);
  // This system has no file reference URLs: the reference is a path-only descriptor of the
  // file (an NSFileHandle opened O_PATH), which follows the file when it is moved; its current
  // place is read back through /proc/self/fd. nil when none is kept.
  Ref<NSFileHandle> hb_fileReference();
  void setHb_fileReference(const Ref<NSFileHandle>& reference);
  // The path the kept reference names now, symbolic links resolved; nil when there is none or
  // the file is gone.
  Ref<NSURL> hb_resolvedFileReferenceURL();
  void hb_URLDidChange();
  // Whether the URL still names the file last seen; refreshes the kept information when another
  // file stands at the URL now.
  bool hb_isURLStillValid();
  void hb_updateFileReferenceInfoForURL(const Ref<NSURL>& url);
  bool hb_tracksFileMovement();
  // Not for in-memory stores. The observer's block enters the store's coordinator (an
  // HBPersistentStoreCoordinator) and checks the store's movement there.
  void setHb_tracksFileMovement(bool tracks);
  Id hb_fileObserver();  // an HBDispatchPathObserver or nil
  void setHb_fileObserver(const Id& observer);  // disposes the one it replaces
  void hb_updateFileObserver();

protected:
  // Copies of another store's rows whose object IDs (to-ones and to-many sets) name this
  // store: the same entities and keys here (migration keeps keys).
  std::vector<objectgraph::RowRef> rowsRepointedHere(const std::vector<objectgraph::RowRef>& rows) const;
  NSPersistentStore();
  ~NSPersistentStore() override;
  // The 134070 error the backend's base bodies give.
  static Ref<NSError> unsupportedOperationError(const QString& operation);

private:
  friend class NSPersistentStoreCoordinator;

  // Held without ownership (it holds this); cleared by removal and by the coordinator's dealloc,
  // read from any thread.
  std::atomic<NSPersistentStoreCoordinator*> coordinator_{nullptr};
  QString configurationName_;
  Ref<NSURL> URL_;
  Ref<NSDictionary> options_;
  mutable std::mutex mutex_;  // metadata and URL may be read from any thread
  Ref<NSDictionary> metadata_;
};
