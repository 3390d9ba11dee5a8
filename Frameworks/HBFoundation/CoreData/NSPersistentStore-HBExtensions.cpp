// NSPersistentStore(HBExtensions): custom identifiers, document URLs, committing metadata and
// following a store file that is moved while open.
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"

#include "HBFoundation/CoreData/HBPersistentStoreCoordinator.h"
#include "HBFoundation/GCD/HBDispatchPathObserver.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Logging/HBLog.h"
#include "HBFoundation/Platform/Dispatch/Source.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFileHandle.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Foundation/NSFileManager.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>

namespace {

const HBAssociationKey kFileSystemNode{"hollbeck.NSPersistentStore.hb_fileSystemNode"};
const HBAssociationKey kFileReferenceURL{"hollbeck.NSPersistentStore.hb_fileReferenceURL"};
const HBAssociationKey kFileObserver{"hollbeck.NSPersistentStore.hb_fileObserver"};
constexpr int32_t kRetainNonatomic = 1;

// Opened for reference only (no reading), so the descriptor follows the file through moves.
Ref<NSFileHandle> fileReferenceForPath(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return NSFileHandle::alloc()->initWithFileDescriptorCloseOnDealloc(fd, true);
}

Ref<HBPersistentStoreCoordinator> hbCoordinatorOf(const NSPersistentStore* store) {
  return store->persistentStoreCoordinator().as<HBPersistentStoreCoordinator>();
}

}  // namespace

Ref<NSURL> NSPersistentStore::documentURL() const {
  Ref<NSPersistentStore> self(const_cast<NSPersistentStore*>(this));
  if (const Ref<HBPersistentStoreCoordinator> coordinator = hbCoordinatorOf(this)) {
    return coordinator->class_()->methods<HBPersistentStoreCoordinator::ClassMethods>().documentURLForPersistentStore(self);
  }
  return URL();
}

QString NSPersistentStore::customIdentifier() const {
  const Ref<NSDictionary> current = metadata();
  const QString custom =
      current ? Boxing<QString>::unbox(current->objectForKey(QString(HBStoreCustomUUIDMetadataKey))) : QString();
  return custom.isEmpty() ? identifier() : custom;
}

void NSPersistentStore::setCustomIdentifier(const QString& identifier) {
  const Ref<NSDictionary> current = metadata();
  const Id stored = current ? current->objectForKey(QString(HBStoreCustomUUIDMetadataKey)) : nullptr;
  if (Boxing<QString>::unbox(stored) == identifier && !stored == identifier.isNull()) return;
  const Ref<NSMutableDictionary> changed = NSMutableDictionary::dictionaryWithDictionary(current);
  changed->setValueForKey(Boxing<QString>::box(identifier), QString(HBStoreCustomUUIDMetadataKey));
  if (const Ref<NSPersistentStoreCoordinator> coordinator = persistentStoreCoordinator()) {
    coordinator->setMetadataForPersistentStore(changed, this);
  } else {
    setMetadata(changed);
  }
}

bool NSPersistentStore::commitMetadata(Ref<NSError>* error) {
  if (type() == NSInMemoryStoreType) return true;
  return class_()->methods<NSPersistentStore::ClassMethods>().setMetadataForPersistentStoreWithURLError(metadata(), URL(),
                                                                                                       error);
}

// MARK: Kept file information

Ref<NSNumber> NSPersistentStore::hb_fileSystemNode() { return hb_associatedObjectForKey(&kFileSystemNode).as<NSNumber>(); }

void NSPersistentStore::setHb_fileSystemNode(const Ref<NSNumber>& node) {
  hb_setAssociatedObjectForKeyAssociationPolicy(node, &kFileSystemNode, kRetainNonatomic);
}

Ref<NSFileHandle> NSPersistentStore::hb_fileReference() {
  return hb_associatedObjectForKey(&kFileReferenceURL).as<NSFileHandle>();
}

void NSPersistentStore::setHb_fileReference(const Ref<NSFileHandle>& reference) {
  hb_setAssociatedObjectForKeyAssociationPolicy(reference, &kFileReferenceURL, kRetainNonatomic);
}

Ref<NSURL> NSPersistentStore::hb_resolvedFileReferenceURL() {
  const Ref<NSFileHandle> reference = hb_fileReference();
  if (!reference || reference->fileDescriptor() < 0) return nullptr;
  const QString link = QFileInfo(QStringLiteral("/proc/self/fd/%1").arg(reference->fileDescriptor())).symLinkTarget();
  // The kernel names a removed file "<old path> (deleted)"; a path that exists is the file's.
  if (link.isEmpty() || !QFileInfo::exists(link)) return nullptr;
  const QString canonical = QFileInfo(link).canonicalFilePath();
  return NSURL::fileURLWithPath(canonical.isEmpty() ? link : canonical);
}

void NSPersistentStore::hb_updateFileReferenceInfoForURL(const Ref<NSURL>& url) {
  if (!url || !url->isFileURL()) return;
  // Either part that cannot be read keeps what was kept before: the store stays open and its
  // URL is still followed from the older information.
  Ref<NSError> error;
  if (const Ref<NSNumber> node = url->fileSystemNodeReturningError(&error)) {
    setHb_fileSystemNode(node);
  } else {
    HBLog(u"Could not get fileSystemNode for persistent store at %@ with %@"_qs, url, error);
  }
  if (const Ref<NSFileHandle> reference = fileReferenceForPath(url->path())) {
    setHb_fileReference(reference);
  } else {
    HBLog(u"Could not create fileReferenceURL for persistent store with URL %@"_qs, url);
  }
}

bool NSPersistentStore::hb_isURLStillValid() {
  const Ref<NSURL> url = URL();
  if (!url || !url->isFileURL()) return true;  // nothing on disk to follow
  const Ref<NSNumber> node = url->fileSystemNodeReturningError(nullptr);
  const Ref<NSNumber> kept = hb_fileSystemNode();
  if (node == kept || NS::isEqual(node, kept)) return true;
  if (!NSFileManager::defaultManager()->fileExistsAtPath(url->path())) return false;
  // Another file stands at the URL now (saved by replacing): that is the store's file.
  hb_updateFileReferenceInfoForURL(url);
  return true;
}

void NSPersistentStore::hb_URLDidChange() {
  willChangeValueForKey(u"URL"_qs);
  if (const Ref<NSURL> url = URL()) {
    hb_updateFileReferenceInfoForURL(url);
    const Ref<HBDispatchPathObserver> observer = hb_fileObserver().as<HBDispatchPathObserver>();
    if (observer) {
      const Ref<NSURL> observed = NSURL::fileURLWithPath(observer->URL().toLocalFile());
      if (!observed->targetsSameResourceAsURL(url)) hb_updateFileObserver();
    }
  }
  didChangeValueForKey(u"URL"_qs);
}

// MARK: File observer

bool NSPersistentStore::hb_tracksFileMovement() { return bool(hb_fileObserver()); }

void NSPersistentStore::setHb_tracksFileMovement(bool tracks) {
  if (!tracks) {
    setHb_fileObserver(nullptr);
    return;
  }
  if (type() == NSInMemoryStoreType) return;
  hb_updateFileObserver();
}

Id NSPersistentStore::hb_fileObserver() { return hb_associatedObjectForKey(&kFileObserver); }

void NSPersistentStore::setHb_fileObserver(const Id& observer) {
  const Ref<HBDispatchPathObserver> previous = hb_fileObserver().as<HBDispatchPathObserver>();
  if (previous && Id(previous) == observer) return;
  hb_setAssociatedObjectForKeyAssociationPolicy(observer, &kFileObserver, kRetainNonatomic);
  if (previous) previous->dispose();
}

void NSPersistentStore::hb_updateFileObserver() {
  const Ref<NSURL> url = URL();
  if (!url || !url->isFileURL()) {
    setHb_fileObserver(nullptr);
    return;
  }
  const Ref<HBSerialDispatchQueue> queue =
      HBDispatchQueue::serialDispatchQueueWithLabel(u"hollbeck.NSPersistentStore.hb_fileObserver"_qs);
  WeakRef<NSPersistentStore> weakStore(this);
  // A move of the file or of any folder above it changes where the store lives.
  const Ref<HBDispatchPathObserver> observer = HBDispatchPathObserver::alloc()->initWithFileURLEventMaskOnQueueEventBlock(
      QUrl::fromLocalFile(url->path()), dispatch::Source::kVnodeRename, ProtoRef<HBDispatchQueueing>(queue),
      [weakStore] {
        const Ref<NSPersistentStore> store = weakStore.lock();
        if (!store) return;
        if (const Ref<HBPersistentStoreCoordinator> coordinator = hbCoordinatorOf(store.get())) {
          coordinator->checkMovementOfPersistentStore(store);
        }
      });
  if (!observer) {
    setHb_fileObserver(nullptr);
    return;
  }
  setHb_fileObserver(Id(observer));
  observer->enable();
}
