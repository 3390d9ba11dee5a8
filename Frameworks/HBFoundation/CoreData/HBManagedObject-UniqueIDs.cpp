// HBManagedObject(UniqueIDs): unique IDs, the context's table by unique ID and unique URIs.
#include "HBFoundation/CoreData/HBManagedObject.h"

#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBPersistentPropertyDefinition.h"
#include "HBFoundation/CoreData/HBUniquing.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCharacterSet.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"

namespace {

HB_STRING_CONSTANT(kUniqueURIScheme, "x-coredata-u");
HB_STRING_CONSTANT(kUniqueIDKey, "uniqueID");
constexpr int64_t kInvalidUniqueURIErrorCode = 8;

QString escapedForURIHost(const QString& text) {
  return NS::stringByAddingPercentEncodingWithAllowedCharacters(text, NSCharacterSet::URLHostAllowedCharacterSet().get());
}

}  // namespace

void HBManagedObject::createUniqueID() {
  if (const Ref<HBManagedObjectContext> context = hbManagedObjectContext()) setUniqueID(context->newUniqueID());
}

void HBManagedObject::createNewUniqueIDForRenumbering() { createUniqueID(); }

void HBManagedObject::setUniqueID(const QString& uniqueID) {
  leaveTableByUniqueID();
  const Id value = Boxing<QString>::box(uniqueID);
  if (HBPersistentPropertyDefinition* property = persistentPropertyForKey(kUniqueIDKey.string())) {
    setPersistentValueForProperty(value, property);
  } else {
    // An entity of a model the system did not rebuild has no definitions: the platform's way.
    willChangeValueForKey(kUniqueIDKey.string());
    setPrimitiveValueForKey(value, kUniqueIDKey.string());
    didChangeValueForKey(kUniqueIDKey.string());
  }
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  if (!_isBeingDeleted && context && context->isMaintainingLookupTableByUniqueID()) {
    _isInTableByUniqueID = context->addObjectToTableByUniqueID(this);
  }
}

bool HBManagedObject::validateUniqueIDError(Id& value, Ref<NSError>* error) {
  if (!value) return true;
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  if (!context) return true;
  const QString uniqueID = Boxing<QString>::unbox(value);
  const Ref<NSPersistentStore> store = objectID()->persistentStore<NSPersistentStore>();
  Ref<HBManagedObject> existing;
  Ref<NSError> lookupError;
  if (!context->existingObjectWithUniqueIDInStoreWithEntitiesFetchIfNeededError(&existing, uniqueID, store, Id(),
                                                                                false, &lookupError)) {
    if (error) *error = lookupError;
    return false;
  }
  if (!existing || existing.get() == this) return true;
  if (error) *error = context->newDuplicateUniqueIDErrorWithObject1Object2(uniqueID, this, existing.get());
  return false;
}

Ref<NSURL> HBManagedObject::uniqueURI() {
  auto* uniquing = dynamic_cast<HBUniquing*>(this);
  if (!uniquing) return nullptr;
  const QString uniqueID = uniquing->uniqueID();
  if (uniqueID.isEmpty()) return nullptr;
  const Ref<NSPersistentStore> store = objectID()->persistentStore<NSPersistentStore>();
  const QString storeID = store ? store->customIdentifier() : QString();
  return NSURL::URLWithString(NS::stringWithFormat(QStringLiteral("%@://%@/%@/%@"), kUniqueURIScheme.string(),
                                                   escapedForURIHost(storeID.isNull() ? QStringLiteral("") : storeID),
                                                   entity()->name(), escapedForURIHost(uniqueID)));
}

Ref<NSURL> HBManagedObject::mostPermanentURI() {
  if (Ref<NSURL> uri = uniqueURI()) return uri;
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  if (context && objectID()->isTemporaryID()) {
    // A temporary ID's URI would not find the object again after the save.
    context->obtainPermanentIDsForObjectsError(NSArray::of({Id(this)}), nullptr);
  }
  return objectID()->URIRepresentation();
}

bool HBManagedObject::ClassMethods::storeIDEntityNameUniqueIDFromUniqueURIError(QString* storeID, QString* entityName,
                                                                                QString* uniqueID,
                                                                                const Ref<NSURL>& uniqueURI,
                                                                                Ref<NSError>* error) {
  const auto fail = [&] {
    if (error) {
      *error = NSError::errorWithDomainCodeFormat(HBErrorDomain, kInvalidUniqueURIErrorCode,
                                                  QStringLiteral("Unique URI has invalid format: %@"), Id(uniqueURI));
    }
    return false;
  };
  if (!uniqueURI || uniqueURI->scheme() != kUniqueURIScheme.string()) return fail();
  const QString path = uniqueURI->path();
  if (!path.startsWith(u'/')) return fail();
  // A URI without a unique ID names no object: it is refused rather than answered half.
  const qsizetype separator = path.indexOf(u'/', 1);
  if (separator < 0) return fail();
  if (storeID) *storeID = uniqueURI->host();
  if (entityName) *entityName = path.mid(1, separator - 1);
  // The path keeps an escaped "/" of the unique ID as "%2F".
  if (uniqueID) *uniqueID = path.mid(separator + 1).replace(QStringLiteral("%2F"), QStringLiteral("/"));
  return true;
}
