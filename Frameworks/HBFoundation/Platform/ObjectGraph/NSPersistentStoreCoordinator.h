// NSPersistentStoreCoordinator: the stores of one frozen model, and the gate that serialises
// changes to the store list and metadata.
#pragma once

#include "HBFoundation/Platform/Dispatch/ObjectRef.h"
#include "HBFoundation/Platform/Dispatch/Queue.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class NSArray;
class NSDictionary;
class NSEntityDescription;
class NSError;
class NSManagedObjectContext;
class NSManagedObjectID;
class NSManagedObjectModel;
class NSPersistentStore;
class NSURL;

// Made with a model, which it freezes. Stores are added and removed through the gate, a
// serial queue entered by the virtual performBlockAndWait (inline when the caller already runs
// as the gate); the store list and metadata may be read from any thread. Stores of the
// "InMemory" and "SQLite" types and of types registered with registerStoreClassForStoreType can be added.
class NSPersistentStoreCoordinator : public NSObject {
  HB_OBJECT(NSPersistentStoreCoordinator, NSObject)
public:
  // nil (with the reason logged) when the model fails its checks.
  Ref<NSPersistentStoreCoordinator> initWithManagedObjectModel(const Ref<NSManagedObjectModel>& model);

  Ref<NSManagedObjectModel> managedObjectModel() const { return model_; }
  // The stores in the order added.
  Ref<NSArray> persistentStores() const;
  std::vector<Ref<NSPersistentStore>> persistentStoreList() const;

  virtual void performBlock(std::function<void()> block);
  virtual void performBlockAndWait(HB::FunctionRef<void()> block);

  // Configuration must be nil. Unknown types fail with 134000. A store whose UUID ("NSStoreUUID"
  // of its loaded metadata) is already in the coordinator is dropped again: 134080 whose
  // "NSUnderlyingException" is an NSException with reason "Can't add the same store twice".
  virtual Ref<NSPersistentStore> addPersistentStoreWithTypeConfigurationURLOptionsError(
      const QString& storeType, const QString& configuration, const Ref<NSURL>& url, const Ref<NSDictionary>& options,
      Ref<NSError>* error);
  // Any time, from inside the gate too: the store's coordinator becomes nil and the call
  // returns while IDs keep naming it. Every context on this coordinator then invalidates that
  // store's objects: the contexts the caller runs as at once, the others by a block on their
  // queues. 134070 for a store of another coordinator.
  virtual bool removePersistentStoreError(const Ref<NSPersistentStore>& store, Ref<NSError>* error);
  // Copies the store's rows (keys kept) into a new store of storeType at url, added through the
  // virtual add while the source is still registered; then the source goes through the
  // virtual remove (its object stays). The new store has a new UUID and the source's other
  // metadata keys, stamped for the new type. File types write the new file whole before it
  // is added; an existing target file is refused (134110). nil with the error on failure, the
  // source then stays as it was.
  virtual Ref<NSPersistentStore> migratePersistentStoreToURLOptionsWithTypeError(const Ref<NSPersistentStore>& store,
                                                                                 const Ref<NSURL>& url,
                                                                                 const Ref<NSDictionary>& options,
                                                                                 const QString& storeType,
                                                                                 Ref<NSError>* error);

  Ref<NSURL> URLForPersistentStore(const Ref<NSPersistentStore>& store) const;
  // Through the gate, the store's virtual setURL (the SQLite store reopens its connection at
  // the new path). false for nil or a store of another coordinator.
  bool setURLForPersistentStore(const Ref<NSURL>& url, const Ref<NSPersistentStore>& store);
  // File URLs compare by standardised path, others by equality.
  Ref<NSPersistentStore> persistentStoreForURL(const Ref<NSURL>& url) const;
  Ref<NSPersistentStore> persistentStoreWithIdentifier(const QString& identifier) const;

  Ref<NSDictionary> metadataForPersistentStore(const Ref<NSPersistentStore>& store) const;
  // Through the gate: the store's pending metadata becomes the dictionary with the framework's
  // keys stamped (type, the store's UUID, the model's hashes and hash scheme, its version
  // identifiers as virtual versionIdentifiers() answers them now, framework version); the
  // caller's other keys stay. Written with the store's next save. Nothing for a store of
  // another coordinator.
  virtual void setMetadataForPersistentStore(const Ref<NSDictionary>& metadata, const Ref<NSPersistentStore>& store);

  // Permanent and temporary "x-coredata" URIs of this coordinator's stores and model; else nil.
  Ref<NSManagedObjectID> managedObjectIDForURIRepresentation(const Ref<NSURL>& uri) const;

  // The first store holding the entity (the only configuration is nil: every store).
  Ref<NSPersistentStore> firstStoreForEntity(const NSEntityDescription* entity) const;

  // The metadata of a store file through its type's class (NSPersistentStore::ClassMethods), on
  // a connection of its own for one call; any model version. Unknown types: 134000.
  static Ref<NSDictionary> metadataForPersistentStoreOfTypeURLOptionsError(const QString& storeType,
                                                                          const Ref<NSURL>& url,
                                                                          const Ref<NSDictionary>& options,
                                                                          Ref<NSError>* error);
  static bool setMetadataForPersistentStoreOfTypeURLOptionsError(const Ref<NSDictionary>& metadata,
                                                                 const QString& storeType, const Ref<NSURL>& url,
                                                                 const Ref<NSDictionary>& options, Ref<NSError>* error);

  // Store types beyond "InMemory" and "SQLite": the class is made by its registered initialiser
  // initWithPersistentStoreCoordinator:configurationName:URL:options:. nil unregisters.
  static void registerStoreClassForStoreType(NSClass* storeClass, const QString& storeType);
  static NSClass* registeredStoreClassForStoreType(const QString& storeType);
  // The class that makes stores of the type: the built-in ones, then the registered ones; nil
  // when unknown.
  static NSClass* storeClassForStoreType(const QString& storeType);

  // MARK: NSPersistentStoreCoordinator(HBExtensions)
  // Defined in HBFoundation/CoreData/NSPersistentStoreCoordinator-HBExtensions.cpp.

  // The first store, in order, whose platform or custom identifier is the string (both asked of
  // each store before the next). With the flag, an HBPersistentStoreCoordinator's associated
  // coordinators are searched afterwards. (persistentStoreWithIdentifier above keeps the
  // platform's meaning: the platform identifier only.)
  Ref<NSPersistentStore> persistentStoreWithIdentifierIncludeAssociatedCoordinators(
      const QString& identifier, bool includeAssociatedCoordinators);
  // performBlockAndWait with an error that the block sets through the pointer it gets (nullptr
  // when the caller wants none), handed back after the block.
  void performAndWaitPreservingErrorBlock(Ref<NSError>* error, HB::FunctionRef<void(Ref<NSError>*)> block);

  // Whether the calling thread runs as the gate.
  bool isRunningOnGate() const { return gateThread_.load(std::memory_order_acquire) == std::this_thread::get_id(); }

protected:
  NSPersistentStoreCoordinator();
  ~NSPersistentStoreCoordinator() override;

private:
  friend class NSManagedObjectContext;

  // The contexts over this coordinator, without ownership: a context registers itself when
  // given the coordinator and leaves in its dealloc. Never called into under contextsMutex_.
  void registerContext(NSManagedObjectContext* context);
  void unregisterContext(NSManagedObjectContext* context);
  std::vector<Ref<NSManagedObjectContext>> liveContexts() const;
  // Tells every live context that the store left (after the gate was left by this call).
  void invalidateContextsForRemovedStore(const Ref<NSPersistentStore>& store);
  bool ownsStore(const NSPersistentStore* store) const;

  Ref<NSManagedObjectModel> model_;
  dispatch::QueueRef gate_;
  std::atomic<std::thread::id> gateThread_{};
  mutable std::mutex storesMutex_;
  std::vector<Ref<NSPersistentStore>> stores_;
  mutable std::mutex contextsMutex_;
  std::vector<NSManagedObjectContext*> contexts_;
};
