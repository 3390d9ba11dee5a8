// HBPersistentStoreCoordinator: the system's store coordinator: its own queue, custom store
// identifiers, moved store files and the metadata of stores that fail to open.
#pragma once

#include "HBFoundation/GCD/HBDispatchPrivateQueueingHelper.h"
#include "HBFoundation/GCD/HBDispatchQueueing.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/Ref.h"

#include <QString>

#include <atomic>
#include <functional>
#include <mutex>

class HBCrossStoreRelationshipRecord;
class HBPersistentStoreCoordinatorDelegate;
class HBVersion;

// The metadata key of a store's custom identifier: the identifier that survives migration and
// that no two open stores of one coordinator share.
HB_STRING_CONSTANT(HBStoreCustomUUIDMetadataKey, "HBStoreCustomUUID");
// User-info keys of the error for two documents with one store identifier (HBErrorDomain, 2).
HB_STRING_CONSTANT(HBCrossStoreRelationshipExistingDocumentURLErrorKey, "existingDocumentURL");
HB_STRING_CONSTANT(HBCrossStoreRelationshipDocumentURLErrorKey, "documentURL");

// Runs on the platform coordinator's own serial queue (its gate) like a private-queue context:
// the HBDispatchQueueing operations enter it, and synchronous dispatch from inside runs inline
// because the queueing helper knows the thread that runs as the queue. performBlock and
// performBlockAndWait mean asynchronous and synchronous dispatch, so the platform's own work
// (adding, removing, metadata) runs marked as this queue too.
//
// States: made -> stores added, migrated, removed (storeBeingMigrated / storeBeingRemoved set
// during the platform's work) -> dispose (once, isDisposed) -> released. Source stores of
// migrations stay alive as long as the coordinator.
//
// Security-scoped access does not exist on this system (NSURL's start answers false), so
// registerSecurityScopedURL: keeps only URLs whose access started (none) and
// disposeSecurityScopedURLs stops nothing real; the bookkeeping stays for callers that count
// on it.
class HBPersistentStoreCoordinator : public NSPersistentStoreCoordinator, virtual public HBDispatchQueueing {
  HB_OBJECT(HBPersistentStoreCoordinator, NSPersistentStoreCoordinator)
public:
  // Class-level hooks: subclasses whose documents are packages map between package and store
  // file.
  struct ClassMethods : NSPersistentStoreCoordinator::ClassMethods {
    virtual Ref<NSURL> persistentStoreURLForDocumentURL(const Ref<NSURL>& documentURL);  // the argument
    virtual Ref<NSURL> documentURLForPersistentStoreURL(const Ref<NSURL>& storeURL);     // the argument
    virtual Ref<NSURL> documentURLForPersistentStore(const Ref<NSPersistentStore>& store);  // its URL
    // "HBStoreCustomUUID" of the SQLite store of the document; QString() on any failure.
    virtual QString customIdentifierForDocumentAtURL(const Ref<NSURL>& documentURL);
  };

  // The single "V<version>" of NSStoreModelVersionIdentifiers; else nil and HBErrorDomain 14.
  static Ref<HBVersion> storeVersionFromMetadataError(const Ref<NSDictionary>& metadata, Ref<NSError>* error);
  // Without the keys that start with "_"; the same dictionary when there are none.
  static Ref<NSDictionary> removePrivateKeysFromStoreOptions(const Ref<NSDictionary>& options);
  // The error with "HBOffendingStoreMetadataUserInfo" → the store file's metadata when it can be
  // read; else the error itself.
  static Ref<NSError> errorByAttachingOffendingStoreMetadataForStoreWithTypeAtURLOptionsToError(
      const QString& storeType, const Ref<NSURL>& url, const Ref<NSDictionary>& options, const Ref<NSError>& error);

  Ref<HBPersistentStoreCoordinator> initWithManagedObjectModel(const Ref<NSManagedObjectModel>& model);

  // MARK: Life cycle
  // Once: synchronously on the queue doDisposeOnQueueAndReturnOffQueueBlock, then its block
  // off the queue.
  void dispose();
  bool isDisposed() const { return isDisposed_.load(); }
  // Hooks; overrides call the base and run its block too. The base stops the security-scoped
  // accesses and gives an empty block.
  virtual std::function<void()> doDisposeOnQueueAndReturnOffQueueBlock();
  virtual std::function<void()> prepareDeallocAndReturnAfterDeallocBlock();

  // MARK: HBDispatchQueueing
  void asynchronouslyDispatchBlock(dispatch::Block block) override;
  void asynchronouslyDispatchAfterDelayUseWallTimeBlock(double delay, bool useWallTime, dispatch::Block block) override;
  void asynchronouslyDispatchAfterDateBlock(const Ref<NSDate>& date, dispatch::Block block) override;
  void synchronouslyDispatchBlock(dispatch::Block block) override;
  void dynamicallyDispatchBlock(dispatch::Block block) override;
  void withDispatchKindDispatchBlock(HBDispatchKind kind, dispatch::Block block) override;
  void asCurrentQueuePerformBlock(dispatch::Block block) override;
  bool isCurrentDispatchQueue() override;
  ProtoRef<HBDispatchQueueing> dispatchQueueForNativeAPIs() override;
  QString dispatchQueueLabel() override;
  void performBlock(std::function<void()> block) override;
  void performBlockAndWait(HB::FunctionRef<void()> block) override;

  // MARK: Stores
  // Gives a writable store without a custom identifier its platform identifier as one; refuses
  // (removes again, error 2) a store whose custom identifier another open store has; attaches
  // the store file's metadata to the error of a store that fails to open.
  Ref<NSPersistentStore> addPersistentStoreWithTypeConfigurationURLOptionsError(
      const QString& storeType, const QString& configuration, const Ref<NSURL>& url, const Ref<NSDictionary>& options,
      Ref<NSError>* error) override;
  Ref<NSPersistentStore> migratePersistentStoreToURLOptionsWithTypeError(const Ref<NSPersistentStore>& store,
                                                                         const Ref<NSURL>& url,
                                                                         const Ref<NSDictionary>& options,
                                                                         const QString& storeType,
                                                                         Ref<NSError>* error) override;
  // The new store keeps the source's custom identifier (or its old store UUID) and the listed
  // metadata keys of the source; committed to the file at once (a failure is logged).
  Ref<NSPersistentStore> migratePersistentStoreToURLOptionsWithTypeMetadataKeysToPreserveError(
      const Ref<NSPersistentStore>& store, const Ref<NSURL>& url, const Ref<NSDictionary>& options,
      const QString& storeType, const Ref<NSArray>& metadataKeysToPreserve, Ref<NSError>* error);
  bool removePersistentStoreError(const Ref<NSPersistentStore>& store, Ref<NSError>* error) override;
  // Set only while the platform removes or migrates that store; read on the queue.
  Ref<NSPersistentStore> storeBeingRemoved() const { return storeBeingRemoved_; }
  Ref<NSPersistentStore> storeBeingMigrated() const { return storeBeingMigrated_; }
  void retainMigratedStore(const Ref<NSPersistentStore>& store);

  // MARK: Custom identifiers and documents
  // Neither `store` nor the store being migrated.
  Ref<NSPersistentStore> persistentStoreWithCustomIdentifierOtherThanStore(const QString& identifier,
                                                                           const Ref<NSPersistentStore>& store);
  Ref<NSError> doubleCustomIdentifierErrorForDocumentURLExistingStore(const Ref<NSURL>& documentURL,
                                                                      const Ref<NSPersistentStore>& existingStore);
  void setCustomIdentifierForPersistentStore(const QString& identifier, const Ref<NSPersistentStore>& store);
  // The first store whose document URL names the same resource.
  Ref<NSPersistentStore> persistentStoreForDocumentURL(const Ref<NSURL>& documentURL);
  // Hook for subclasses that keep other coordinators beside them (searched by
  // NSPersistentStoreCoordinator(HBExtensions) when asked to include them). The base: none.
  virtual Ref<NSArray> associatedPersistentStoreCoordinators();

  // MARK: Moved store files
  // Synchronously on the queue; tells the delegate afterwards, on the calling thread.
  void checkMovementOfPersistentStore(const Ref<NSPersistentStore>& store);
  void checkMovementOfPersistentStores();
  // true when the store's URL was set to the file's new place (or nothing is known of it).
  bool adjustIfNeededToMovementOfPersistentStore(const Ref<NSPersistentStore>& store);
  void informDelegateAboutMovementOfStore(const Ref<NSPersistentStore>& store);
  ProtoRef<HBPersistentStoreCoordinatorDelegate> delegate() const;
  void setDelegate(const ProtoRef<HBPersistentStoreCoordinatorDelegate>& delegate);  // held weakly

  // MARK: Security-scoped access
  // The URL the record's bookmarks resolve to on this host (one in the trash too); nil when
  // none. A URL outside the trash is registered.
  Ref<NSURL> URLByResolvingCrossStoreRelationshipRecord(const Ref<HBCrossStoreRelationshipRecord>& record);
  void registerSecurityScopedURL(const Ref<NSURL>& url);
  void disposeSecurityScopedURLs();
  Ref<NSArray> securityScopedURLs() const;  // a copy; empty on this system (see above)

protected:
  HBPersistentStoreCoordinator() = default;
  void dealloc() override;

private:
  bool isCurrentQueue() const;

  Ref<HBDispatchPrivateQueueingHelper> dispatchQueueingHelper_;
  // The next three touched on the queue only.
  Ref<NSMutableArray> retainedMigratedStores_;
  Ref<NSPersistentStore> storeBeingRemoved_;
  Ref<NSPersistentStore> storeBeingMigrated_;
  mutable std::mutex securityScopedURLsMutex_;
  Ref<NSMutableArray> securityScopedURLs_;  // under the mutex
  std::atomic<bool> isDisposed_{false};
  mutable std::mutex delegateMutex_;
  WeakRef<NSObject> delegate_;  // adopts HBPersistentStoreCoordinatorDelegate
};
