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

  // Configuration must be nil. Unknown types fail with 134000.
  virtual Ref<NSPersistentStore> addPersistentStoreWithTypeConfigurationURLOptionsError(
      const QString& storeType, const QString& configuration, const Ref<NSURL>& url, const Ref<NSDictionary>& options,
      Ref<NSError>* error);
  // The store's coordinator becomes nil; IDs keep naming it. 134070 for a store of another
  // coordinator.
  virtual bool removePersistentStoreError(const Ref<NSPersistentStore>& store, Ref<NSError>* error);

  Ref<NSURL> URLForPersistentStore(const Ref<NSPersistentStore>& store) const;
  Ref<NSPersistentStore> persistentStoreForURL(const Ref<NSURL>& url) const;
  Ref<NSPersistentStore> persistentStoreWithIdentifier(const QString& identifier) const;

  Ref<NSDictionary> metadataForPersistentStore(const Ref<NSPersistentStore>& store) const;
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

  // Whether the calling thread runs as the gate.
  bool isRunningOnGate() const { return gateThread_.load(std::memory_order_acquire) == std::this_thread::get_id(); }

protected:
  NSPersistentStoreCoordinator();
  ~NSPersistentStoreCoordinator() override;

private:
  Ref<NSManagedObjectModel> model_;
  dispatch::QueueRef gate_;
  std::atomic<std::thread::id> gateThread_{};
  mutable std::mutex storesMutex_;
  std::vector<Ref<NSPersistentStore>> stores_;
};
