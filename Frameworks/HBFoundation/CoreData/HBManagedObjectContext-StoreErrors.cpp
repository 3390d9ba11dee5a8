// HBManagedObjectContext(StoreErrors): the error for a document whose store has the identifier
// of a store that is open already, in the context's language.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

#include "HBFoundation/CoreData/HBPersistentStoreCoordinator.h"
#include "HBFoundation/CoreData/NSError-HBCoreData.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/ValueTypes/HBStringLocalizing.h"

namespace {

QString documentName(const Ref<NSURL>& url) { return url ? url->lastPathComponentWithoutExtension() : QString(); }

// The context's text when it localises; the foundation's own table otherwise (and for keys the
// context's tables do not hold).
QString localizedText(NSObject* localizer, const QString& key) {
  if (auto* localizing = dynamic_cast<HBStringLocalizing*>(localizer)) {
    const QString text = localizing->localizedString(key);
    if (!text.isEmpty() && text != key) return text;
  }
  return NSBundle::bundleForClass(HBPersistentStoreCoordinator::classObject())->localizedString(key);
}

}  // namespace

Ref<NSError> HBManagedObjectContext::doubleUUIDErrorForDocumentURLUnderlyingError(const Ref<NSURL>& documentURL,
                                                                               const Ref<NSError>& underlyingError) {
  if (!underlyingError) return nullptr;
  const Ref<NSDictionary> metadata =
      underlyingError->userInfo()->objectForKey(QString(HBOffendingStoreMetadataUserInfoKey)).as<NSDictionary>();
  const QString storeUUID = metadata ? Boxing<QString>::unbox(metadata->objectForKey(QString(NSStoreUUIDKey))) : QString();
  const Ref<NSPersistentStoreCoordinator> coordinator = persistentStoreCoordinator();
  Ref<NSPersistentStore> existingStore;
  if (coordinator && !storeUUID.isEmpty()) {
    coordinator->performBlockAndWait(
        [&] { existingStore = coordinator->persistentStoreWithIdentifierIncludeAssociatedCoordinators(storeUUID, true); });
  }
  const Ref<NSURL> existingURL = existingStore ? existingStore->documentURL() : nullptr;
  if (!existingURL) return underlyingError;

  const Ref<NSMutableDictionary> userInfo = NSMutableDictionary::dictionary();
  userInfo->setObjectForKey(
      NS::stringWithFormat(localizedText(this, u"error.crossStoreRelationship.doubleUUID.description"_qs),
                           documentName(documentURL), documentName(existingURL)),
      QString(NSLocalizedDescriptionKey));
  userInfo->setObjectForKey(localizedText(this, u"error.crossStoreRelationship.doubleUUID.recovery"_qs),
                            QString(NSLocalizedRecoverySuggestionErrorKey));
  userInfo->setObjectForKey(existingURL, QString(HBCrossStoreRelationshipExistingDocumentURLErrorKey));
  if (documentURL) userInfo->setObjectForKey(documentURL, QString(HBCrossStoreRelationshipDocumentURLErrorKey));
  userInfo->setObjectForKey(underlyingError, QString(NSUnderlyingErrorKey));
  return NSError::errorWithDomainCodeUserInfo(HBErrorDomain, 2, userInfo);
}
