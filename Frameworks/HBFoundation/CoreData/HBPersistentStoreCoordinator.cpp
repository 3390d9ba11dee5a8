// HBPersistentStoreCoordinator: its queue, adding, migrating and removing stores, custom
// identifiers, moved store files, security-scoped bookkeeping and metadata helpers.
#include "HBFoundation/CoreData/HBPersistentStoreCoordinator.h"

#include "HBFoundation/CoreData/HBCrossStoreRelationshipRecord.h"
#include "HBFoundation/CoreData/HBPersistentStoreCoordinatorDelegate.h"
#include "HBFoundation/CoreData/NSError-HBCoreData.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/GCD/HBDispatchPrivateQueueingHelper.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Logging/HBLog.h"
#include "HBFoundation/ValueTypes/HBVersion.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFileHandle.h"
#include "HBFoundation/Platform/Foundation/NSFileManager.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSThread.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <memory>

HB_PROTOCOL(HBPersistentStoreCoordinatorDelegate, "HBPersistentStoreCoordinatorDelegate");

HB_IMPLEMENT_CLASS(HBPersistentStoreCoordinator, NSPersistentStoreCoordinator) {
  b.adopts(HBDispatchQueueing::protocolObject());
  HB_INITIALIZER(b, "initWithManagedObjectModel:", HBPersistentStoreCoordinator, initWithManagedObjectModel);
}

namespace {

bool fileExistsAtURL(const Ref<NSURL>& url) {
  return url && url->isFileURL() && NSFileManager::defaultManager()->fileExistsAtPath(url->path());
}

QString nonEmptyString(const Id& value) {
  const QString string = Boxing<QString>::unbox(value);
  return string.isEmpty() ? QString() : string;
}

void setDefaultPermissionsLoggingFailure(const Ref<NSURL>& url) {
  Ref<NSError> error;
  if (!NSFileManager::defaultManager()->setDefaultPermissionsForItemAtURLError(url, &error)) {
    // Only the permissions of a new file are at stake; the store itself works.
    HBLog(u"Error setting default permissions for %@: %@"_qs, url, error);
  }
}

bool isReadOnly(const Ref<NSDictionary>& options) {
  const Ref<NSNumber> readOnly = options ? options->objectForKey(QString(NSReadOnlyPersistentStoreOption)).as<NSNumber>()
                                         : nullptr;
  return readOnly && readOnly->boolValue();
}

QString storeDocumentName(const Ref<NSURL>& url) { return url ? url->lastPathComponentWithoutExtension() : QString(); }

}  // namespace

// MARK: Making and disposing

Ref<HBPersistentStoreCoordinator> HBPersistentStoreCoordinator::initWithManagedObjectModel(
    const Ref<NSManagedObjectModel>& model) {
  if (!super::initWithManagedObjectModel(model)) return nullptr;
  dispatchQueueingHelper_ = HBDispatchPrivateQueueingHelper::alloc()->initWithLabel(
      NS::stringWithFormat(u"%@ <%p>"_qs, class_()->name(), static_cast<const void*>(this)));
  return this;
}

void HBPersistentStoreCoordinator::dispose() {
  std::function<void()> offQueue;
  synchronouslyDispatchBlock([&] {
    if (isDisposed_.exchange(true)) return;
    offQueue = doDisposeOnQueueAndReturnOffQueueBlock();
  });
  if (offQueue) offQueue();
}

std::function<void()> HBPersistentStoreCoordinator::doDisposeOnQueueAndReturnOffQueueBlock() {
  disposeSecurityScopedURLs();
  return [] {};
}

std::function<void()> HBPersistentStoreCoordinator::prepareDeallocAndReturnAfterDeallocBlock() { return [] {}; }

void HBPersistentStoreCoordinator::dealloc() {
  const std::function<void()> afterDealloc = prepareDeallocAndReturnAfterDeallocBlock();
  super::dealloc();
  // The object's storage goes right after dealloc(): the block must not touch the coordinator.
  if (afterDealloc) afterDealloc();
}

// MARK: HBDispatchQueueing

bool HBPersistentStoreCoordinator::isCurrentQueue() const {
  // The platform marks its gate thread too; work it starts itself is on this queue.
  return dispatchQueueingHelper_->isCurrentDispatchQueue() || isRunningOnGate();
}

bool HBPersistentStoreCoordinator::isCurrentDispatchQueue() { return isCurrentQueue(); }

void HBPersistentStoreCoordinator::asynchronouslyDispatchBlock(dispatch::Block block) {
  // std::function needs a copyable callable; the block moves into a shared box.
  auto box = std::make_shared<dispatch::Block>(std::move(block));
  Ref<HBDispatchPrivateQueueingHelper> helper = dispatchQueueingHelper_;
  NSPersistentStoreCoordinator::performBlock([helper, box] { helper->callAsynchronouslyDispatchedBlock(*box); });
}

void HBPersistentStoreCoordinator::synchronouslyDispatchBlock(dispatch::Block block) {
  if (isCurrentQueue()) {
    block();
    return;
  }
  const uint64_t dispatchingThread = NSCurrentThreadID();
  NSPersistentStoreCoordinator::performBlockAndWait([&] {
    dispatchQueueingHelper_->callSynchronouslyDispatchedBlockDispatchingThread(std::move(block), dispatchingThread);
  });
}

void HBPersistentStoreCoordinator::asynchronouslyDispatchAfterDelayUseWallTimeBlock(double delay, bool useWallTime,
                                                                                   dispatch::Block block) {
  if (delay == 0) {
    asynchronouslyDispatchBlock(std::move(block));
    return;
  }
  WeakRef<HBPersistentStoreCoordinator> weakSelf(this);
  dispatchQueueForNativeAPIs()->asynchronouslyDispatchAfterDelayUseWallTimeBlock(
      delay, useWallTime, [weakSelf, block = std::move(block)]() mutable {
        if (const Ref<HBPersistentStoreCoordinator> self = weakSelf.lock()) self->synchronouslyDispatchBlock(std::move(block));
      });
}

void HBPersistentStoreCoordinator::asynchronouslyDispatchAfterDateBlock(const Ref<NSDate>& date, dispatch::Block block) {
  WeakRef<HBPersistentStoreCoordinator> weakSelf(this);
  dispatchQueueForNativeAPIs()->asynchronouslyDispatchAfterDateBlock(
      date, [weakSelf, block = std::move(block)]() mutable {
        if (const Ref<HBPersistentStoreCoordinator> self = weakSelf.lock()) self->synchronouslyDispatchBlock(std::move(block));
      });
}

void HBPersistentStoreCoordinator::dynamicallyDispatchBlock(dispatch::Block block) {
  if (isCurrentQueue()) {
    block();
    return;
  }
  asynchronouslyDispatchBlock(std::move(block));
}

void HBPersistentStoreCoordinator::withDispatchKindDispatchBlock(HBDispatchKind kind, dispatch::Block block) {
  switch (kind) {  // any other value runs nothing
    case HBDispatchKindSynchronous: synchronouslyDispatchBlock(std::move(block)); break;
    case HBDispatchKindAsynchronous: asynchronouslyDispatchBlock(std::move(block)); break;
    case HBDispatchKindDynamic: dynamicallyDispatchBlock(std::move(block)); break;
  }
}

void HBPersistentStoreCoordinator::asCurrentQueuePerformBlock(dispatch::Block block) {
  if (isCurrentQueue()) {
    block();
    return;
  }
  dispatchQueueingHelper_->asCurrentQueuePerformBlock(std::move(block));
}

ProtoRef<HBDispatchQueueing> HBPersistentStoreCoordinator::dispatchQueueForNativeAPIs() {
  return dispatchQueueingHelper_->dispatchQueueForNativeAPIs();
}

QString HBPersistentStoreCoordinator::dispatchQueueLabel() { return dispatchQueueingHelper_->dispatchQueueLabel(); }

void HBPersistentStoreCoordinator::performBlock(std::function<void()> block) {
  asynchronouslyDispatchBlock([block = std::move(block)] { block(); });
}

void HBPersistentStoreCoordinator::performBlockAndWait(HB::FunctionRef<void()> block) {
  synchronouslyDispatchBlock([&] { block(); });
}

// MARK: Stores

Ref<NSPersistentStore> HBPersistentStoreCoordinator::addPersistentStoreWithTypeConfigurationURLOptionsError(
    const QString& storeType, const QString& configuration, const Ref<NSURL>& url, const Ref<NSDictionary>& options,
    Ref<NSError>* error) {
  const bool fileExisted = fileExistsAtURL(url);
  Ref<NSPersistentStore> result;
  Ref<NSError> failure;
  // On the queue as a whole, so no other add can slip between the identifier check and the
  // removal.
  synchronouslyDispatchBlock([&] {
    const Ref<NSPersistentStore> store =
        super::addPersistentStoreWithTypeConfigurationURLOptionsError(storeType, configuration, url, options, &failure);
    if (!store) {
      failure = errorByAttachingOffendingStoreMetadataForStoreWithTypeAtURLOptionsToError(storeType, url, options, failure);
      return;
    }
    const Ref<NSDictionary> metadata = store->metadata();
    const QString customIdentifier = nonEmptyString(metadata ? metadata->objectForKey(QString(HBStoreCustomUUIDMetadataKey)) : nullptr);
    if (!customIdentifier.isNull()) {
      if (const Ref<NSPersistentStore> other = persistentStoreWithCustomIdentifierOtherThanStore(customIdentifier, store)) {
        const Ref<NSURL> documentURL = class_()->methods<HBPersistentStoreCoordinator::ClassMethods>().documentURLForPersistentStoreURL(url);
        failure = doubleCustomIdentifierErrorForDocumentURLExistingStore(documentURL, other);
        super::removePersistentStoreError(store, nullptr);  // the store was never in use
        return;
      }
    } else if (!isReadOnly(options)) {
      store->setCustomIdentifier(store->identifier());
    }
    if (url && url->isFileURL()) {
      if (!fileExisted) setDefaultPermissionsLoggingFailure(url);
      store->hb_URLDidChange();
    }
    result = store;
  });
  if (!result && error) *error = failure;
  return result;
}

Ref<NSPersistentStore> HBPersistentStoreCoordinator::migratePersistentStoreToURLOptionsWithTypeError(
    const Ref<NSPersistentStore>& store, const Ref<NSURL>& url, const Ref<NSDictionary>& options,
    const QString& storeType, Ref<NSError>* error) {
  return migratePersistentStoreToURLOptionsWithTypeMetadataKeysToPreserveError(store, url, options, storeType, nullptr,
                                                                               error);
}

Ref<NSPersistentStore> HBPersistentStoreCoordinator::migratePersistentStoreToURLOptionsWithTypeMetadataKeysToPreserveError(
    const Ref<NSPersistentStore>& store, const Ref<NSURL>& url, const Ref<NSDictionary>& options,
    const QString& storeType, const Ref<NSArray>& metadataKeysToPreserve, Ref<NSError>* error) {
  const bool fileIsNew = url && url->isFileURL() && !fileExistsAtURL(url);
  Ref<NSPersistentStore> migrated;
  Ref<NSError> failure;
  synchronouslyDispatchBlock([&] {
    const Ref<NSDictionary> sourceMetadata = store ? store->metadata() : nullptr;
    {
      storeBeingMigrated_ = store;
      HB::ScopeExit clear([&] { storeBeingMigrated_ = nullptr; });
      migrated = super::migratePersistentStoreToURLOptionsWithTypeError(store, url, options, storeType, &failure);
    }
    if (!migrated) return;
    retainMigratedStore(store);
    const Ref<NSMutableDictionary> metadata = NSMutableDictionary::dictionaryWithDictionary(migrated->metadata());
    QString customIdentifier = nonEmptyString(sourceMetadata ? sourceMetadata->objectForKey(QString(HBStoreCustomUUIDMetadataKey)) : nullptr);
    if (customIdentifier.isNull() && sourceMetadata) {
      customIdentifier = Boxing<QString>::unbox(sourceMetadata->objectForKey(QString(NSStoreUUIDKey)));
    }
    if (!customIdentifier.isNull()) metadata->setObjectForKey(customIdentifier, QString(HBStoreCustomUUIDMetadataKey));
    for (const Id& key : NS::enumerable(metadataKeysToPreserve)) {
      if (const Id value = sourceMetadata ? sourceMetadata->objectForKey(key) : nullptr) metadata->setObjectForKey(value, key);
    }
    setMetadataForPersistentStore(metadata, migrated);
    Ref<NSError> commitError;
    if (!migrated->commitMetadata(&commitError)) {
      // The metadata stays pending in the store and is written with its next save.
      HBLog(u"Error committing metadata for persistent store at %@: %@"_qs, url, commitError);
    }
    if (fileIsNew) setDefaultPermissionsLoggingFailure(url);
  });
  if (!migrated && error) *error = failure;
  return migrated;
}

bool HBPersistentStoreCoordinator::removePersistentStoreError(const Ref<NSPersistentStore>& store, Ref<NSError>* error) {
  bool removed = false;
  synchronouslyDispatchBlock([&] {
    storeBeingRemoved_ = store;
    HB::ScopeExit clear([&] { storeBeingRemoved_ = nullptr; });
    if (store) store->setHb_tracksFileMovement(false);
    removed = super::removePersistentStoreError(store, error);
  });
  return removed;
}

void HBPersistentStoreCoordinator::retainMigratedStore(const Ref<NSPersistentStore>& store) {
  if (!store) return;
  synchronouslyDispatchBlock([&] {
    if (!retainedMigratedStores_) retainedMigratedStores_ = NSMutableArray::array();
    retainedMigratedStores_->addObject(store);
  });
}

// MARK: Custom identifiers and documents

Ref<NSPersistentStore> HBPersistentStoreCoordinator::persistentStoreWithCustomIdentifierOtherThanStore(
    const QString& identifier, const Ref<NSPersistentStore>& store) {
  for (const Ref<NSPersistentStore>& candidate : persistentStoreList()) {
    if (candidate == store || candidate == storeBeingMigrated_) continue;
    if (candidate->customIdentifier() == identifier) return candidate;
  }
  return nullptr;
}

Ref<NSError> HBPersistentStoreCoordinator::doubleCustomIdentifierErrorForDocumentURLExistingStore(
    const Ref<NSURL>& documentURL, const Ref<NSPersistentStore>& existingStore) {
  const Ref<NSBundle> bundle = NSBundle::bundleForClass(classObject());
  const Ref<NSURL> existingURL = existingStore ? existingStore->documentURL() : nullptr;
  const Ref<NSMutableDictionary> userInfo = NSMutableDictionary::dictionary();
  userInfo->setObjectForKey(
      NS::stringWithFormat(bundle->localizedString(u"error.crossStoreRelationship.doubleUUID.description"_qs),
                           storeDocumentName(documentURL), storeDocumentName(existingURL)),
      QString(NSLocalizedDescriptionKey));
  userInfo->setObjectForKey(bundle->localizedString(u"error.crossStoreRelationship.doubleUUID.recovery"_qs),
                            QString(NSLocalizedRecoverySuggestionErrorKey));
  if (existingURL) userInfo->setObjectForKey(existingURL, QString(HBCrossStoreRelationshipExistingDocumentURLErrorKey));
  if (documentURL) userInfo->setObjectForKey(documentURL, QString(HBCrossStoreRelationshipDocumentURLErrorKey));
  return NSError::errorWithDomainCodeUserInfo(HBErrorDomain, 2, userInfo);
}

void HBPersistentStoreCoordinator::setCustomIdentifierForPersistentStore(const QString& identifier,
                                                                        const Ref<NSPersistentStore>& store) {
  if (store) store->setCustomIdentifier(identifier);
}

Ref<NSPersistentStore> HBPersistentStoreCoordinator::persistentStoreForDocumentURL(const Ref<NSURL>& documentURL) {
  if (!documentURL) return nullptr;
  for (const Ref<NSPersistentStore>& store : persistentStoreList()) {
    const Ref<NSURL> url = store->documentURL();
    if (url && url->targetsSameResourceAsURL(documentURL)) return store;
  }
  return nullptr;
}

Ref<NSArray> HBPersistentStoreCoordinator::associatedPersistentStoreCoordinators() { return nullptr; }

Ref<NSURL> HBPersistentStoreCoordinator::ClassMethods::persistentStoreURLForDocumentURL(const Ref<NSURL>& documentURL) {
  return documentURL;
}

Ref<NSURL> HBPersistentStoreCoordinator::ClassMethods::documentURLForPersistentStoreURL(const Ref<NSURL>& storeURL) {
  return storeURL;
}

Ref<NSURL> HBPersistentStoreCoordinator::ClassMethods::documentURLForPersistentStore(
    const Ref<NSPersistentStore>& store) {
  return store ? store->URL() : nullptr;
}

QString HBPersistentStoreCoordinator::ClassMethods::customIdentifierForDocumentAtURL(const Ref<NSURL>& documentURL) {
  const Ref<NSURL> storeURL = persistentStoreURLForDocumentURL(documentURL);
  if (!storeURL) return QString();
  const Ref<NSDictionary> metadata =
      NSPersistentStoreCoordinator::metadataForPersistentStoreOfTypeURLOptionsError(NSSQLiteStoreType, storeURL, nullptr, nullptr);
  return metadata ? Boxing<QString>::unbox(metadata->objectForKey(QString(HBStoreCustomUUIDMetadataKey))) : QString();
}

// MARK: Moved store files

void HBPersistentStoreCoordinator::checkMovementOfPersistentStore(const Ref<NSPersistentStore>& store) {
  if (!store) return;
  bool moved = false;
  synchronouslyDispatchBlock([&] { moved = adjustIfNeededToMovementOfPersistentStore(store); });
  if (moved) informDelegateAboutMovementOfStore(store);
}

void HBPersistentStoreCoordinator::checkMovementOfPersistentStores() {
  for (const Ref<NSPersistentStore>& store : persistentStoreList()) checkMovementOfPersistentStore(store);
}

bool HBPersistentStoreCoordinator::adjustIfNeededToMovementOfPersistentStore(const Ref<NSPersistentStore>& store) {
  if (store->hb_isURLStillValid()) return false;
  if (!store->hb_fileReference()) return true;  // nothing is known of the file: the caller must look
  const Ref<NSURL> resolved = store->hb_resolvedFileReferenceURL();
  if (!resolved) {
    HBLog(u"Could not resolve fileReferenceURL for store with old URL %@ referenceURL %@"_qs, store->URL(),
          store->hb_fileReference());
    return false;
  }
  if (!setURLForPersistentStore(resolved, store)) return false;
  store->hb_URLDidChange();  // the kept information and the observer follow the new place
  return true;
}

void HBPersistentStoreCoordinator::informDelegateAboutMovementOfStore(const Ref<NSPersistentStore>& store) {
  const ProtoRef<HBPersistentStoreCoordinatorDelegate> current = delegate();
  if (current) current->persistentStoreCoordinatorStoreDidMove(this, store);
}

ProtoRef<HBPersistentStoreCoordinatorDelegate> HBPersistentStoreCoordinator::delegate() const {
  std::lock_guard lock(delegateMutex_);
  return ProtoRef<HBPersistentStoreCoordinatorDelegate>(Id(delegate_.lock()));
}

void HBPersistentStoreCoordinator::setDelegate(const ProtoRef<HBPersistentStoreCoordinatorDelegate>& delegate) {
  std::lock_guard lock(delegateMutex_);
  delegate_ = WeakRef<NSObject>(delegate.object().get());
}

// MARK: Security-scoped access

Ref<NSURL> HBPersistentStoreCoordinator::URLByResolvingCrossStoreRelationshipRecord(
    const Ref<HBCrossStoreRelationshipRecord>& record) {
  const Ref<NSURL> url = record ? record->targetDocumentURL() : nullptr;
  if (url && !url->isInTrash()) registerSecurityScopedURL(url);
  return url;
}

void HBPersistentStoreCoordinator::registerSecurityScopedURL(const Ref<NSURL>& url) {
  if (!url) return;
  const Ref<NSURL> original = url->hb_originalURL();
  if (!original->startAccessingSecurityScopedResource()) return;
  std::lock_guard lock(securityScopedURLsMutex_);
  if (!securityScopedURLs_) securityScopedURLs_ = NSMutableArray::array();
  securityScopedURLs_->addObject(original);
}

void HBPersistentStoreCoordinator::disposeSecurityScopedURLs() {
  Ref<NSMutableArray> urls;
  {
    std::lock_guard lock(securityScopedURLsMutex_);
    urls = std::exchange(securityScopedURLs_, nullptr);
  }
  for (const Id& url : NS::enumerable(urls)) url.as<NSURL>()->stopAccessingSecurityScopedResource();
}

Ref<NSArray> HBPersistentStoreCoordinator::securityScopedURLs() const {
  std::lock_guard lock(securityScopedURLsMutex_);
  return NSArray::arrayWithArray(securityScopedURLs_);
}

// MARK: Metadata and options

Ref<HBVersion> HBPersistentStoreCoordinator::storeVersionFromMetadataError(const Ref<NSDictionary>& metadata,
                                                                           Ref<NSError>* error) {
  const Id identifiers = metadata ? metadata->objectForKey(QString(NSStoreModelVersionIdentifiersKey)) : nullptr;
  const auto fail = [&]() -> Ref<HBVersion> {
    if (error) {
      *error = NSError::errorWithDomainCodeFormat(
          HBErrorDomain, 14, u"Store metadata contains invalid version identifiers: %@"_qs, identifiers);
    }
    return nullptr;
  };
  // Any collection of one: the identifiers come as an array or a set.
  const Ref<NSArray> list = meta<NSArray>().arrayWithEnumerable(identifiers);
  if (!list || list->count() != 1) return fail();
  const QString identifier = Boxing<QString>::unbox(list->firstObject());
  if (!identifier.startsWith(u'V')) return fail();
  Ref<HBVersion> version = HBVersion::alloc()->initWithStringRepresentationError(identifier.mid(1), nullptr);
  if (!version) return fail();
  return version;
}

Ref<NSDictionary> HBPersistentStoreCoordinator::removePrivateKeysFromStoreOptions(const Ref<NSDictionary>& options) {
  if (!options) return options;
  Ref<NSMutableDictionary> cleaned;
  for (const Id& key : NS::enumerable(options->allKeys())) {
    if (!Boxing<QString>::unbox(key).startsWith(u'_')) continue;
    if (!cleaned) cleaned = NSMutableDictionary::dictionaryWithDictionary(options);
    cleaned->removeObjectForKey(key);
  }
  return cleaned ? cleaned->copy().as<NSDictionary>() : options;
}

Ref<NSError> HBPersistentStoreCoordinator::errorByAttachingOffendingStoreMetadataForStoreWithTypeAtURLOptionsToError(
    const QString& storeType, const Ref<NSURL>& url, const Ref<NSDictionary>& options, const Ref<NSError>& error) {
  if (!error || !url) return error;
  // The store could not be opened; whatever can still be read of it helps the caller decide.
  const Ref<NSDictionary> metadata = metadataForPersistentStoreOfTypeURLOptionsError(storeType, url, options, nullptr);
  if (!metadata) return error;
  const Ref<NSMutableDictionary> userInfo = NSMutableDictionary::dictionaryWithDictionary(error->userInfo());
  userInfo->setObjectForKey(metadata, QString(HBOffendingStoreMetadataUserInfoKey));
  return NSError::errorWithDomainCodeUserInfo(error->domain(), error->code(), userInfo);
}
