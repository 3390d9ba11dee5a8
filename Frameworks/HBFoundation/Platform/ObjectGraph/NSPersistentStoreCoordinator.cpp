// NSPersistentStoreCoordinator: freezing the model, the gate, adding and removing stores.
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/InMemoryStore-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/ModelFreezer-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteStore-Internal.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"

#include <QDebug>

#include <unordered_map>

HB_IMPLEMENT_CLASS(NSPersistentStoreCoordinator, NSObject) {
  HB_INITIALIZER(b, "initWithManagedObjectModel:", NSPersistentStoreCoordinator, initWithManagedObjectModel);
}

namespace {

struct StoreClassRegistry {
  std::mutex mutex;
  std::unordered_map<QString, NSClass*> classes;
};

StoreClassRegistry& storeClassRegistry() {
  static StoreClassRegistry* registry = new StoreClassRegistry;
  return *registry;
}

Ref<NSError> storeError(int64_t code, const QString& reason) {
  return NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, code,
                                              NSDictionary::of({{Id(QStringLiteral("NSDebugDescription")), Id(reason)}}));
}

}  // namespace

NSPersistentStoreCoordinator::NSPersistentStoreCoordinator() = default;
NSPersistentStoreCoordinator::~NSPersistentStoreCoordinator() = default;

Ref<NSPersistentStoreCoordinator> NSPersistentStoreCoordinator::initWithManagedObjectModel(
    const Ref<NSManagedObjectModel>& model) {
  QString problem;
  if (!model || !objectgraph::ModelFreezer::freeze(model, &problem)) {
    qWarning().noquote() << "NSPersistentStoreCoordinator: the model is refused:" << problem;
    return nullptr;
  }
  model_ = model;
  gate_ = dispatch::Queue::createSerial(QStringLiteral("NSPersistentStoreCoordinator"));
  return this;
}

Ref<NSArray> NSPersistentStoreCoordinator::persistentStores() const {
  std::vector<Id> stores;
  for (const Ref<NSPersistentStore>& s : persistentStoreList()) stores.push_back(Id(s));
  return NSArray::arrayWithVector(std::move(stores));
}

std::vector<Ref<NSPersistentStore>> NSPersistentStoreCoordinator::persistentStoreList() const {
  std::lock_guard lock(storesMutex_);
  return stores_;
}

void NSPersistentStoreCoordinator::performBlock(std::function<void()> block) {
  Ref<NSPersistentStoreCoordinator> self(this);
  gate_->async([self, block = std::move(block)] {
    const std::thread::id previous = self->gateThread_.exchange(std::this_thread::get_id());
    HB::ScopeExit restore([&] { self->gateThread_.store(previous); });
    block();
  });
}

void NSPersistentStoreCoordinator::performBlockAndWait(HB::FunctionRef<void()> block) {
  if (isRunningOnGate()) {
    block();
    return;
  }
  gate_->sync([&] {
    const std::thread::id previous = gateThread_.exchange(std::this_thread::get_id());
    HB::ScopeExit restore([&] { gateThread_.store(previous); });
    block();
  });
}

Ref<NSPersistentStore> NSPersistentStoreCoordinator::addPersistentStoreWithTypeConfigurationURLOptionsError(
    const QString& storeType, const QString& configuration, const Ref<NSURL>& url, const Ref<NSDictionary>& options,
    Ref<NSError>* error) {
  Ref<NSPersistentStore> added;
  Ref<NSError> failure;
  performBlockAndWait([&] {
    if (!configuration.isNull()) {
      failure = storeError(NSPersistentStoreOperationError, QStringLiteral("Only the nil configuration is supported."));
      return;
    }
    Ref<NSPersistentStore> store;
    if (storeType == NSInMemoryStoreType) {
      store = objectgraph::InMemoryStore::alloc()->initWithPersistentStoreCoordinatorConfigurationNameURLOptions(
          this, configuration, url, options);
    } else if (storeType == NSSQLiteStoreType) {
      store = objectgraph::SQLiteStore::alloc()->initWithPersistentStoreCoordinatorConfigurationNameURLOptions(
          this, configuration, url, options);
    } else if (NSClass* cls = registeredStoreClassForStoreType(storeType)) {
      const Id args[4] = {Id(this), Id(configuration), Id(url), Id(options)};
      store = cls->createInstance(HB_SEL("initWithPersistentStoreCoordinator:configurationName:URL:options:"), args)
                  .as<NSPersistentStore>();
    } else {
      failure = storeError(NSPersistentStoreInvalidTypeError, QStringLiteral("Unknown store type \"%1\".").arg(storeType));
      return;
    }
    if (!store) {
      failure = storeError(NSPersistentStoreOpenError, QStringLiteral("The store could not be made."));
      return;
    }
    if (!store->loadMetadata(&failure)) {
      if (!failure) failure = storeError(NSPersistentStoreOpenError, QStringLiteral("The store's metadata is unreadable."));
      return;
    }
    {
      std::lock_guard lock(storesMutex_);
      stores_.push_back(store);
    }
    store->didAddToPersistentStoreCoordinator(this);
    added = store;
  });
  if (!added && error) *error = failure;
  return added;
}

bool NSPersistentStoreCoordinator::removePersistentStoreError(const Ref<NSPersistentStore>& store,
                                                              Ref<NSError>* error) {
  bool removed = false;
  performBlockAndWait([&] {
    if (!store || store->coordinator_ != this) return;
    store->willRemoveFromPersistentStoreCoordinator(this);
    {
      std::lock_guard lock(storesMutex_);
      std::erase(stores_, store);
    }
    store->coordinator_ = nullptr;
    removed = true;
  });
  if (!removed && error) {
    *error = storeError(NSPersistentStoreOperationError, QStringLiteral("The store is not one of this coordinator's."));
  }
  return removed;
}

Ref<NSURL> NSPersistentStoreCoordinator::URLForPersistentStore(const Ref<NSPersistentStore>& store) const {
  return store ? store->URL() : nullptr;
}

Ref<NSPersistentStore> NSPersistentStoreCoordinator::persistentStoreForURL(const Ref<NSURL>& url) const {
  for (const Ref<NSPersistentStore>& s : persistentStoreList()) {
    if (NS::isEqual(s->URL(), url)) return s;
  }
  return nullptr;
}

Ref<NSPersistentStore> NSPersistentStoreCoordinator::persistentStoreWithIdentifier(const QString& identifier) const {
  for (const Ref<NSPersistentStore>& s : persistentStoreList()) {
    if (s->identifier() == identifier) return s;
  }
  return nullptr;
}

Ref<NSDictionary> NSPersistentStoreCoordinator::metadataForPersistentStore(const Ref<NSPersistentStore>& store) const {
  return store ? store->metadata() : nullptr;
}

void NSPersistentStoreCoordinator::setMetadataForPersistentStore(const Ref<NSDictionary>& metadata,
                                                                 const Ref<NSPersistentStore>& store) {
  if (!store) return;
  performBlockAndWait([&] { store->setMetadata(metadata); });
}

Ref<NSManagedObjectID> NSPersistentStoreCoordinator::managedObjectIDForURIRepresentation(const Ref<NSURL>& uri) const {
  if (!uri) return nullptr;
  const std::optional<objectgraph::ObjectURI> parsed = objectgraph::parseObjectURI(uri->absoluteString());
  if (!parsed) return nullptr;
  const Ref<NSEntityDescription> entity = model_->entityNamed(parsed->entityName);
  if (!entity) return nullptr;
  switch (parsed->kind) {
    case NSManagedObjectID::KindTemporary:
      return objectgraph::ObjectIDFactory::temporaryIDWithUUID(entity, nullptr, parsed->temporaryUUID);
    case NSManagedObjectID::KindPermanent: {
      const Ref<NSPersistentStore> store = persistentStoreWithIdentifier(parsed->storeIdentifier);
      if (!store) return nullptr;
      return objectgraph::ObjectIDFactory::permanentID(entity, Id(store), store->identifier(), parsed->key);
    }
    case NSManagedObjectID::KindReference:
      return nullptr;  // the incremental store's IDs come with that store
  }
  return nullptr;
}

Ref<NSPersistentStore> NSPersistentStoreCoordinator::firstStoreForEntity(const NSEntityDescription*) const {
  std::lock_guard lock(storesMutex_);
  return stores_.empty() ? nullptr : stores_.front();
}

namespace {

// The class whose ClassMethods answer a store type's file metadata; nil for unknown types.
NSClass* storeClassForType(const QString& storeType) {
  if (storeType == NSSQLiteStoreType) return objectgraph::SQLiteStore::classObject();
  if (storeType == NSInMemoryStoreType) return objectgraph::InMemoryStore::classObject();
  return NSPersistentStoreCoordinator::registeredStoreClassForStoreType(storeType);
}

}  // namespace

Ref<NSDictionary> NSPersistentStoreCoordinator::metadataForPersistentStoreOfTypeURLOptionsError(
    const QString& storeType, const Ref<NSURL>& url, const Ref<NSDictionary>&, Ref<NSError>* error) {
  NSClass* cls = storeClassForType(storeType);
  if (!cls) {
    if (error) *error = storeError(NSPersistentStoreInvalidTypeError, QStringLiteral("Unknown store type \"%1\".").arg(storeType));
    return nullptr;
  }
  return cls->methods<NSPersistentStore::ClassMethods>().metadataForPersistentStoreWithURLError(url, error);
}

bool NSPersistentStoreCoordinator::setMetadataForPersistentStoreOfTypeURLOptionsError(
    const Ref<NSDictionary>& metadata, const QString& storeType, const Ref<NSURL>& url, const Ref<NSDictionary>&,
    Ref<NSError>* error) {
  NSClass* cls = storeClassForType(storeType);
  if (!cls) {
    if (error) *error = storeError(NSPersistentStoreInvalidTypeError, QStringLiteral("Unknown store type \"%1\".").arg(storeType));
    return false;
  }
  return cls->methods<NSPersistentStore::ClassMethods>().setMetadataForPersistentStoreWithURLError(metadata, url, error);
}

void NSPersistentStoreCoordinator::registerStoreClassForStoreType(NSClass* storeClass, const QString& storeType) {
  StoreClassRegistry& r = storeClassRegistry();
  std::lock_guard lock(r.mutex);
  if (storeClass) {
    r.classes[storeType] = storeClass;
  } else {
    r.classes.erase(storeType);
  }
}

NSClass* NSPersistentStoreCoordinator::registeredStoreClassForStoreType(const QString& storeType) {
  StoreClassRegistry& r = storeClassRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.classes.find(storeType);
  return it == r.classes.end() ? nullptr : it->second;
}
