// NSPersistentStoreCoordinator: freezing the model, the gate, adding and removing stores, the
// registry of its contexts, URLs and metadata.
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/InMemoryStore-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/LockOrder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/MetadataStamp-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/ModelFreezer-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectContext.h"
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

// The HB layer recognises a store added twice by exactly this reason.
HB_STRING_CONSTANT(kSameStoreTwiceReason, "Can't add the same store twice");

Ref<NSError> sameStoreTwiceError(const QString& uuid) {
  const Ref<NSException> exception =
      NSException::exceptionWithNameReasonUserInfo(NSInternalInconsistencyException, kSameStoreTwiceReason, nullptr);
  return NSError::errorWithDomainCodeUserInfo(
      NSCocoaErrorDomain, NSPersistentStoreOpenError,
      NSDictionary::of({{Id(QStringLiteral("NSUnderlyingException")), Id(exception)},
                        {Id(QString(NSStoreUUIDKey)), Id(uuid)},
                        {Id(QStringLiteral("NSDebugDescription")),
                         Id(QStringLiteral("A store with the UUID %1 is already in the coordinator.").arg(uuid))}}));
}

// File URLs name the same store when their standardised paths agree.
bool sameStoreURL(const Ref<NSURL>& a, const Ref<NSURL>& b) {
  if (a && b && a->isFileURL() && b->isFileURL()) {
    return a->URLByStandardizingPath()->path() == b->URLByStandardizingPath()->path();
  }
  return NS::isEqual(a, b);
}

}  // namespace

NSPersistentStoreCoordinator::NSPersistentStoreCoordinator() = default;

NSPersistentStoreCoordinator::~NSPersistentStoreCoordinator() {
  // Stores outlive their coordinator while IDs name them: they must not point at it, and they
  // let go of what they hold for it (the in-memory store's rows hold IDs that hold the store).
  for (const Ref<NSPersistentStore>& s : stores_) {
    NSPersistentStoreCoordinator* self = this;
    s->coordinator_.compare_exchange_strong(self, nullptr);
    s->coordinatorWillDeallocate();
  }
}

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
    objectgraph::LockLevelScope held(objectgraph::LockLevel::Gate);
    block();
  });
}

void NSPersistentStoreCoordinator::performBlockAndWait(HB::FunctionRef<void()> block) {
  if (isRunningOnGate()) {
    block();
    return;
  }
  objectgraph::checkGateEntry();
  gate_->sync([&] {
    const std::thread::id previous = gateThread_.exchange(std::this_thread::get_id());
    HB::ScopeExit restore([&] { gateThread_.store(previous); });
    objectgraph::LockLevelScope held(objectgraph::LockLevel::Gate);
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
    // The store list changes only on the gate, so the check and the addition cannot be split.
    const QString uuid = store->identifier();
    for (const Ref<NSPersistentStore>& s : persistentStoreList()) {
      if (s->identifier() == uuid) {
        store->coordinator_ = nullptr;  // dropped again; never announced as added
        failure = sameStoreTwiceError(uuid);
        return;
      }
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
    if (!ownsStore(store.get())) return;
    store->willRemoveFromPersistentStoreCoordinator(this);
    {
      std::lock_guard lock(storesMutex_);
      std::erase(stores_, store);
    }
    store->coordinator_ = nullptr;
    removed = true;
  });
  if (!removed) {
    if (error) {
      *error = storeError(NSPersistentStoreOperationError, QStringLiteral("The store is not one of this coordinator's."));
    }
    return false;
  }
  // Outside this call's own gate entry: contexts are never entered synchronously from here.
  invalidateContextsForRemovedStore(store);
  return true;
}

bool NSPersistentStoreCoordinator::ownsStore(const NSPersistentStore* store) const {
  return store && store->coordinator_.load(std::memory_order_acquire) == this;
}

// MARK: Contexts

void NSPersistentStoreCoordinator::registerContext(NSManagedObjectContext* context) {
  std::lock_guard lock(contextsMutex_);
  contexts_.push_back(context);
}

void NSPersistentStoreCoordinator::unregisterContext(NSManagedObjectContext* context) {
  std::lock_guard lock(contextsMutex_);
  std::erase(contexts_, context);
}

std::vector<Ref<NSManagedObjectContext>> NSPersistentStoreCoordinator::liveContexts() const {
  std::vector<Ref<NSManagedObjectContext>> live;
  std::lock_guard lock(contextsMutex_);
  // A context whose deallocation began fails tryRetain and is about to unregister itself.
  for (NSManagedObjectContext* c : contexts_) {
    if (c->tryRetain()) live.push_back(Ref<NSManagedObjectContext>::adopt(c));
  }
  return live;
}

void NSPersistentStoreCoordinator::invalidateContextsForRemovedStore(const Ref<NSPersistentStore>& store) {
  for (const Ref<NSManagedObjectContext>& context : liveContexts()) {
    if (context->isCurrentQueueForObjectAccess()) {
      context->invalidateObjectsOfRemovedStore(store);
    } else {
      context->performBlock([context, store] { context->invalidateObjectsOfRemovedStore(store); });
    }
  }
}

// MARK: URLs

Ref<NSURL> NSPersistentStoreCoordinator::URLForPersistentStore(const Ref<NSPersistentStore>& store) const {
  return store ? store->URL() : nullptr;
}

bool NSPersistentStoreCoordinator::setURLForPersistentStore(const Ref<NSURL>& url, const Ref<NSPersistentStore>& store) {
  bool done = false;
  performBlockAndWait([&] {
    if (!ownsStore(store.get())) return;
    store->setURL(url);
    done = true;
  });
  return done;
}

Ref<NSPersistentStore> NSPersistentStoreCoordinator::persistentStoreForURL(const Ref<NSURL>& url) const {
  if (!url) return nullptr;  // stores without a URL are not found by one
  for (const Ref<NSPersistentStore>& s : persistentStoreList()) {
    if (sameStoreURL(s->URL(), url)) return s;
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
  performBlockAndWait([&] {
    if (!ownsStore(store.get())) return;
    store->setMetadata(objectgraph::MetadataStamp::stamped(metadata, store->type(), store->identifier(), model_));
  });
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

Ref<NSDictionary> NSPersistentStoreCoordinator::metadataForPersistentStoreOfTypeURLOptionsError(
    const QString& storeType, const Ref<NSURL>& url, const Ref<NSDictionary>&, Ref<NSError>* error) {
  NSClass* cls = storeClassForStoreType(storeType);
  if (!cls) {
    if (error) *error = storeError(NSPersistentStoreInvalidTypeError, QStringLiteral("Unknown store type \"%1\".").arg(storeType));
    return nullptr;
  }
  return cls->methods<NSPersistentStore::ClassMethods>().metadataForPersistentStoreWithURLError(url, error);
}

bool NSPersistentStoreCoordinator::setMetadataForPersistentStoreOfTypeURLOptionsError(
    const Ref<NSDictionary>& metadata, const QString& storeType, const Ref<NSURL>& url, const Ref<NSDictionary>&,
    Ref<NSError>* error) {
  NSClass* cls = storeClassForStoreType(storeType);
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

NSClass* NSPersistentStoreCoordinator::storeClassForStoreType(const QString& storeType) {
  if (storeType == NSSQLiteStoreType) return objectgraph::SQLiteStore::classObject();
  if (storeType == NSInMemoryStoreType) return objectgraph::InMemoryStore::classObject();
  return registeredStoreClassForStoreType(storeType);
}

NSClass* NSPersistentStoreCoordinator::registeredStoreClassForStoreType(const QString& storeType) {
  StoreClassRegistry& r = storeClassRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.classes.find(storeType);
  return it == r.classes.end() ? nullptr : it->second;
}
