// HBManagedObject(CrossStoreRelationships): relationships whose target lives in another
// document's store, kept consistent with the record that says where that target is.
#include "HBFoundation/CoreData/HBManagedObject.h"

#include "HBFoundation/CoreData/HBCrossStoreRelationshipRecord.h"
#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBManagedObjectContextCSRDelegate.h"
#include "HBFoundation/CoreData/HBPersistentRelationshipDefinition.h"
#include "HBFoundation/CoreData/HBPersistentStoreCoordinator.h"
#include "HBFoundation/CoreData/HBPropertyDefinition.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBStringLocalizing.h"

HB_PROTOCOL(HBManagedObjectContextCSRDelegate, "HBManagedObjectContextCSRDelegate");

Ref<NSURL> HBManagedObjectContextCSRDelegate::targetDocumentURLForCrossStoreRelationshipRecordError(
    const Ref<HBCrossStoreRelationshipRecord>&, Ref<NSError>*) {
  return nullptr;
}

void HBManagedObjectContextCSRDelegate::managedObjectContextObjectFailedToImplicitlyConnectCSRWithError(
    const Ref<HBManagedObjectContext>&, const Ref<HBManagedObject>&, HBPersistentRelationshipDefinition*,
    const Ref<NSError>&) {}

namespace {

HB_STRING_CONSTANT(kExistingSourceKey, "existingSource");
HB_STRING_CONSTANT(kTargetKey, "target");
constexpr int32_t kConnectModeLoadingStores = 1;

Id valueOfProperty(HBManagedObject* object, HBPropertyDefinition* property) {
  return property ? object->valueForProperty(property) : Id();
}

void setValueOfProperty(HBManagedObject* object, const Id& value, HBPropertyDefinition* property) {
  if (property) object->setValueForProperty(value, property);
}

Ref<HBCrossStoreRelationshipRecord> recordOf(HBManagedObject* object, HBPersistentRelationshipDefinition* relationship) {
  return valueOfProperty(object, relationship->crossStoreRelationshipRecordProperty().get())
      .as<HBCrossStoreRelationshipRecord>();
}

Ref<HBManagedObjectContext> contextOf(const HBManagedObject* object) { return object->hbManagedObjectContext(); }

Ref<HBEntityDescription> hbEntityOf(const HBManagedObject* object) { return Ref<HBEntityDescription>(object->hbEntity()); }

// The cross-store relationship named by the key; nil for any other key.
Ref<HBPersistentRelationshipDefinition> crossStoreRelationshipForKey(const HBManagedObject* object, const QString& key) {
  const Ref<HBEntityDescription> entity = hbEntityOf(object);
  const Ref<HBPersistentRelationshipDefinition> relationship =
      entity ? entity->propertyForKey(key).as<HBPersistentRelationshipDefinition>() : nullptr;
  return relationship && relationship->crossStoreRelationshipRecordProperty() ? relationship : nullptr;
}

// The object's text in its context's language while it has a localising context; the
// foundation's own table otherwise and for keys the context's tables do not hold.
QString localizedText(HBManagedObject* object, const QString& key) {
  const Ref<HBManagedObjectContext> context = object->hbManagedObjectContext();
  if (dynamic_cast<HBStringLocalizing*>(context.get())) {
    const QString text = object->localizedString(key);
    if (!text.isEmpty() && text != key) return text;
  }
  return NSBundle::bundleForClass(HBManagedObject::classObject())->localizedString(key);
}

// The coordinator's lookups and the adding of a store run as its queue.
void onCoordinator(const Ref<NSPersistentStoreCoordinator>& coordinator, HB::FunctionRef<void()> block) {
  if (auto* hbCoordinator = dynamic_cast<HBPersistentStoreCoordinator*>(coordinator.get())) {
    hbCoordinator->synchronouslyDispatchBlock([&] { block(); });
  } else {
    coordinator->performBlockAndWait(block);
  }
}

Ref<NSURL> storeURLForDocumentURL(const Ref<NSPersistentStoreCoordinator>& coordinator, const Ref<NSURL>& documentURL) {
  if (dynamic_cast<HBPersistentStoreCoordinator*>(coordinator.get())) {
    return coordinator->class_()->methods<HBPersistentStoreCoordinator::ClassMethods>().persistentStoreURLForDocumentURL(
        documentURL);
  }
  return documentURL;
}

Ref<NSError> failureWithFormat(int64_t code, const QString& format, const Id& a, const Id& b = Id(), const Id& c = Id()) {
  return NSError::errorWithDomainCodeFormat(HBErrorDomain, code, format, a, b, c);
}

}  // namespace

// MARK: Records

Ref<HBCrossStoreRelationshipRecord> HBManagedObject::recordForCrossStoreRelationshipForKey(const QString& key) {
  fillCrossStoreRelationshipValues();
  const Ref<HBPersistentRelationshipDefinition> relationship = crossStoreRelationshipForKey(this, key);
  return relationship ? recordOf(this, relationship.get()) : nullptr;
}

void HBManagedObject::setRecordForCrossStoreRelationshipForKey(const Ref<HBCrossStoreRelationshipRecord>& record,
                                                                const QString& key) {
  const Ref<HBPersistentRelationshipDefinition> relationship = crossStoreRelationshipForKey(this, key);
  if (!relationship) return;
  setValueOfProperty(this, Id(record), relationship->crossStoreRelationshipRecordProperty().get());
  validateCrossStoreRelationship(relationship.get());
}

void HBManagedObject::validateCrossStoreRelationship(HBPersistentRelationshipDefinition* relationship) {
  const Ref<HBCrossStoreRelationshipRecord> record = recordOf(this, relationship);
  if (!record) return;
  const Ref<HBManagedObject> target = valueOfProperty(this, relationship).as<HBManagedObject>();
  if (target && !target->isTargetOfCrossStoreRelationshipRecord(record)) setValueOfProperty(this, nullptr, relationship);
}

void HBManagedObject::fillValueForCrossStoreRelationship(HBPersistentRelationshipDefinition* relationship) {
  const Ref<HBManagedObject> target = valueOfProperty(this, relationship).as<HBManagedObject>();
  if (!target) return;
  const Ref<HBCrossStoreRelationshipRecord> record = target->targetingCrossStoreRelationshipRecord();
  if (!NS::isEqual(Id(record), Id(recordOf(this, relationship)))) {
    setValueOfProperty(this, Id(record), relationship->crossStoreRelationshipRecordProperty().get());
  }
}

void HBManagedObject::fillCrossStoreRelationshipValues() {
  const Ref<HBEntityDescription> entity = hbEntityOf(this);
  const Ref<NSArray> relationships = entity ? entity->crossStoreRelationships() : nullptr;
  for (const Id& relationship : NS::enumerable(relationships)) {
    fillValueForCrossStoreRelationship(relationship.as<HBPersistentRelationshipDefinition>().get());
  }
}

bool HBManagedObject::hasCrossStoreRelationships() {
  const Ref<HBEntityDescription> entity = hbEntityOf(this);
  const Ref<NSArray> relationships = entity ? entity->crossStoreRelationships() : nullptr;
  for (const Id& relationship : NS::enumerable(relationships)) {
    if (valueOfProperty(this, relationship.as<HBPersistentRelationshipDefinition>().get())) return true;
  }
  return false;
}

Ref<HBCrossStoreRelationshipRecord> HBManagedObject::targetingCrossStoreRelationshipRecord() {
  const Ref<NSPersistentStore> store = objectID()->persistentStore<NSPersistentStore>();
  const Ref<NSURL> documentURL = store ? store->documentURL() : nullptr;
  return HBCrossStoreRelationshipRecord::alloc()->initWithTargetObjectURIDocumentURLOriginName(
      uniqueURI(), documentURL ? documentURL->URLWithoutCredentials() : nullptr, Id(), QString());
}

bool HBManagedObject::isTargetOfCrossStoreRelationshipRecord(const Ref<HBCrossStoreRelationshipRecord>& record) {
  if (!record) return false;
  const Ref<NSURL> ownDocumentURL = targetingCrossStoreRelationshipRecord()->targetDocumentURL();
  const Ref<NSURL> recordDocumentURL = record->targetDocumentURL();
  if (!ownDocumentURL || !recordDocumentURL || !ownDocumentURL->targetsSameResourceAsURL(recordDocumentURL)) return false;
  // A record without object URI stands for any object of its document.
  return !record->targetObjectURI() || NS::isEqual(Id(record->targetObjectURI()), Id(uniqueURI()));
}

// MARK: Implicit connections

void HBManagedObject::didChangeRecordForCrossStoreRelationship(HBPersistentRelationshipDefinition* relationship) {
  const Ref<HBManagedObjectContext> context = contextOf(this);
  if (!context || !relationship) return;
  const Ref<HBManagedObject> object(this);
  const Ref<HBPersistentRelationshipDefinition> csr(relationship);
  // Never inside the change that triggered it: at the next minimal moment, and never loading
  // stores.
  context->delayedPerformWithMomentRestrictionBlock(HBPerformMomentMinimal, [object, csr] {
    if (object->isBeingDeleted() || !contextOf(object.get())) return;
    object->validateCrossStoreRelationship(csr.get());
    object->connectCrossStoreRelationshipWithUserNamePasswordModeNotifyOnFailure(csr.get(), QString(), QString(), 0,
                                                                                 true);
  });
}

void HBManagedObject::crossStoreRelationship_awakeFromInsert() {
  const Ref<HBEntityDescription> entity = hbEntityOf(this);
  const Ref<NSArray> relationships = entity ? entity->crossStoreRelationships() : nullptr;
  for (const Id& relationship : NS::enumerable(relationships)) {
    didChangeRecordForCrossStoreRelationship(relationship.as<HBPersistentRelationshipDefinition>().get());
  }
}

void HBManagedObject::didChangeCrossStoreRelationship(HBPersistentRelationshipDefinition* relationship) {
  fillValueForCrossStoreRelationship(relationship);
}

void HBManagedObject::connectCrossStoreRelationshipWithUserNamePasswordModeNotifyOnFailure(
    HBPersistentRelationshipDefinition* relationship, const QString& userName, const QString& password, int32_t mode,
    bool notifyOnFailure) {
  Ref<NSError> error;
  if (connectCrossStoreRelationshipWithUserNamePasswordModeError(relationship, userName, password, mode, &error)) return;
  if (!notifyOnFailure) return;
  const Ref<HBManagedObjectContext> context = contextOf(this);
  const Id delegate = context ? context->crossStoreRelationshipDelegate() : Id();
  if (!delegate || !delegate->respondsToSelector(HB_SEL("managedObjectContext:object:failedToImplicitlyConnectCSR:withError:"))) {
    return;
  }
  if (auto* csrDelegate = dynamic_cast<HBManagedObjectContextCSRDelegate*>(delegate.get())) {
    csrDelegate->managedObjectContextObjectFailedToImplicitlyConnectCSRWithError(context, Ref<HBManagedObject>(this),
                                                                                relationship, error);
  }
}

// MARK: Connecting

bool HBManagedObject::connectCrossStoreRelationshipWithUserNamePasswordModeError(
    HBPersistentRelationshipDefinition* relationship, const QString& userName, const QString& password, int32_t mode,
    Ref<NSError>* error) {
  const auto fail = [&](const Ref<NSError>& failure) {
    if (error) *error = failure;
    return false;
  };
  if (!relationship || !relationship->crossStoreRelationshipRecordProperty()) return true;
  const Ref<HBCrossStoreRelationshipRecord> record = recordOf(this, relationship);
  const Id target = valueOfProperty(this, relationship);
  if (!record) {
    if (target) setValueOfProperty(this, nullptr, relationship);
    return true;
  }
  if (target) {
    const Ref<HBManagedObject> hbTarget = target.as<HBManagedObject>();
    if (hbTarget && hbTarget->isTargetOfCrossStoreRelationshipRecord(record)) return true;
    setValueOfProperty(this, nullptr, relationship);
  }

  Ref<NSError> stepError;
  const Ref<NSPersistentStore> store = targetStoreForCrossStoreRelationshipRecordUserNamePasswordAddIfNeededError(
      record, userName, password, mode == kConnectModeLoadingStores, &stepError);
  if (!store) return fail(stepError);
  const Ref<NSManagedObject> targetObject = fetchTargetObjectWithURIStoreForCrossStoreRelationshipWithKeyUserNamePasswordError(
      record->targetObjectURI(), store, relationship->name(), userName, password, &stepError);
  if (!targetObject) return fail(stepError);
  if (!checkInverseForConnectingRelationshipToTargetError(relationship, targetObject, &stepError)) return fail(stepError);
  setValueOfProperty(this, Id(targetObject), relationship);
  fillValueForCrossStoreRelationship(relationship);
  return true;
}

bool HBManagedObject::connectCrossStoreRelationshipForKeyWithUserNamePasswordModeError(const QString& key,
                                                                                     const QString& userName,
                                                                                     const QString& password,
                                                                                     int64_t mode, Ref<NSError>* error) {
  // A key that names no cross-store relationship has nothing to connect.
  const Ref<HBPersistentRelationshipDefinition> relationship = crossStoreRelationshipForKey(this, key);
  return !relationship || connectCrossStoreRelationshipWithUserNamePasswordModeError(relationship.get(), userName, password,
                                                                                     mode == kConnectModeLoadingStores ? kConnectModeLoadingStores : 0, error);
}

Ref<NSPersistentStore> HBManagedObject::targetStoreForCrossStoreRelationshipRecordUserNamePasswordAddIfNeededError(
    const Ref<HBCrossStoreRelationshipRecord>& record, const QString&, const QString&, bool addIfNeeded,
    Ref<NSError>* error) {
  const auto fail = [&](const Ref<NSError>& failure) -> Ref<NSPersistentStore> {
    if (error) *error = failure;
    return nullptr;
  };
  const Ref<HBManagedObjectContext> context = contextOf(this);
  const Ref<NSPersistentStoreCoordinator> coordinator = context ? context->persistentStoreCoordinator() : nullptr;
  if (!record || !coordinator) {
    return fail(failureWithFormat(5, u"Could not resolve URL of CSR record %@ %@"_qs, Id(record),
                                  record ? Id(record->targetDocumentName()) : Id()));
  }
  auto* hbCoordinator = dynamic_cast<HBPersistentStoreCoordinator*>(coordinator.get());

  // 1–2: a store named by the URI's host that is loaded already.
  const Ref<NSURL> targetObjectURI = record->targetObjectURI();
  const QString storeID = targetObjectURI ? targetObjectURI->host() : QString();
  Ref<NSPersistentStore> store;
  if (!storeID.isEmpty()) {
    onCoordinator(coordinator,
                  [&] { store = coordinator->persistentStoreWithIdentifierIncludeAssociatedCoordinators(storeID, false); });
    if (store) return store;
  }

  // 3–4: the document, as the record resolves and the delegate adjusts it.
  const auto unresolved = [&] {
    return failureWithFormat(5, u"Could not resolve URL of CSR record %@ %@"_qs, Id(record),
                             Id(record->targetDocumentName()));
  };
  Ref<NSURL> documentURL;
  onCoordinator(coordinator, [&] {
    documentURL = hbCoordinator ? hbCoordinator->URLByResolvingCrossStoreRelationshipRecord(record)
                                : record->targetDocumentURL();
  });
  if (!documentURL) return fail(unresolved());
  Ref<NSError> delegateError;
  documentURL = adjustedTargetDocumentURLForCrossStoreRelationshipRecordError(documentURL, record, &delegateError);
  if (!documentURL) return fail(unresolved()->errorByAppendingUnderlyingError(delegateError));

  // 5: without a store ID the document's loaded store is the answer.
  if (storeID.isEmpty()) {
    onCoordinator(coordinator, [&] {
      if (hbCoordinator) {
        store = hbCoordinator->persistentStoreForDocumentURL(documentURL);
        return;
      }
      for (const Ref<NSPersistentStore>& candidate : coordinator->persistentStoreList()) {
        if (candidate->URL() && candidate->URL()->targetsSameResourceAsURL(documentURL)) store = candidate;
      }
    });
    if (store) return store;
  }

  // 6
  if (!addIfNeeded) return fail(failureWithFormat(6, u"Target store not yet loaded for CSR record %@"_qs, Id(record)));

  // 7–8: the document must be there and hold the store the URI names; then it is loaded.
  const auto translated = [&](const Ref<NSError>& stepError) -> Ref<NSError> {
    if (stepError && stepError->isDoubleStoreUUIDError()) {
      return context->doubleUUIDErrorForDocumentURLUnderlyingError(documentURL, stepError);
    }
    if (stepError && stepError->isNoSuchFileError()) return createCouldNotFindTargetDocumentErrorWithURL(documentURL);
    return stepError;
  };
  Ref<NSError> stepError;
  if (!documentURL->checkResourceIsReachableAndReturnError(&stepError)) return fail(translated(stepError));
  if (!storeID.isEmpty()) {
    const Ref<NSURL> storeURL = storeURLForDocumentURL(coordinator, documentURL);
    const Ref<NSDictionary> metadata = NSPersistentStoreCoordinator::metadataForPersistentStoreOfTypeURLOptionsError(
        NSSQLiteStoreType, storeURL, nullptr, &stepError);
    if (!metadata) return fail(translated(stepError));
    const QString storeUUID = Boxing<QString>::unbox(metadata->objectForKey(QString(NSStoreUUIDKey)));
    const QString customUUID = Boxing<QString>::unbox(metadata->objectForKey(QString(HBStoreCustomUUIDMetadataKey)));
    if (storeUUID != storeID && customUUID != storeID) {
      return fail(failureWithFormat(7, u"CSR record requests store ID %@, but URL (%@) points at metadata %@."_qs,
                                    Id(storeID), Id(storeURL->path()), Id(metadata)));
    }
  }
  store = addTargetStoreForCrossStoreRelationshipRecordWithDocumentURLError(record, documentURL, &stepError);
  if (!store) return fail(translated(stepError));
  return store;
}

Ref<NSPersistentStore> HBManagedObject::addTargetStoreForCrossStoreRelationshipRecordWithDocumentURLError(
    const Ref<HBCrossStoreRelationshipRecord>&, const Ref<NSURL>& documentURL, Ref<NSError>* error) {
  const Ref<HBManagedObjectContext> context = contextOf(this);
  const Ref<NSPersistentStoreCoordinator> coordinator = context ? context->persistentStoreCoordinator() : nullptr;
  if (!coordinator) return nullptr;
  const Ref<NSURL> storeURL = storeURLForDocumentURL(coordinator, documentURL);
  Ref<NSPersistentStore> store;
  Ref<NSError> addError;
  onCoordinator(coordinator, [&] {
    store = coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(NSSQLiteStoreType, QString(), storeURL,
                                                                               nullptr, &addError);
  });
  if (!store && error) *error = addError;
  return store;
}

Ref<NSURL> HBManagedObject::adjustedTargetDocumentURLForCrossStoreRelationshipRecordError(
    const Ref<NSURL>& documentURL, const Ref<HBCrossStoreRelationshipRecord>& record, Ref<NSError>* error) {
  const Ref<HBManagedObjectContext> context = contextOf(this);
  const Id delegate = context ? context->crossStoreRelationshipDelegate() : Id();
  if (!delegate || !delegate->respondsToSelector(HB_SEL("targetDocumentURLForCrossStoreRelationshipRecord:error:"))) {
    return documentURL;
  }
  auto* csrDelegate = dynamic_cast<HBManagedObjectContextCSRDelegate*>(delegate.get());
  return csrDelegate ? csrDelegate->targetDocumentURLForCrossStoreRelationshipRecordError(record, error) : documentURL;
}

Ref<NSManagedObject> HBManagedObject::fetchTargetObjectWithURIStoreForCrossStoreRelationshipWithKeyUserNamePasswordError(
    const Ref<NSURL>& targetObjectURI, const Ref<NSPersistentStore>&, const QString&, const QString&, const QString&,
    Ref<NSError>* error) {
  const Ref<HBManagedObjectContext> context = contextOf(this);
  if (!context) return nullptr;
  Ref<NSManagedObject> target;
  Ref<NSError> lookupError;
  if (!context->existingObjectWithURIFetchIfNeededError(&target, targetObjectURI, true, &lookupError)) {
    if (error) *error = lookupError;
    return nullptr;
  }
  // The URI names nothing (any more): reported as the platform reports an object whose row is
  // gone, so that a failed connection always carries an error.
  if (!target && error) {
    *error = NSError::errorWithDomainCodeFormat(NSCocoaErrorDomain, NSManagedObjectReferentialIntegrityError,
                                                u"No target object for %@"_qs, Id(targetObjectURI));
  }
  return target;
}

bool HBManagedObject::checkInverseForConnectingRelationshipToTargetError(HBPersistentRelationshipDefinition* relationship,
                                                                        const Ref<NSManagedObject>& target,
                                                                        Ref<NSError>* error) {
  const Ref<NSRelationshipDescription> description = relationship ? relationship->relationshipDescription() : nullptr;
  if (!description || !target || description->isToMany()) return true;
  const Ref<NSRelationshipDescription> inverse = description->inverseRelationship();
  if (!inverse) return true;
  const Ref<NSManagedObject> existingSource = target->valueForKey(inverse->name()).as<NSManagedObject>();
  if (!existingSource || existingSource.get() == this) return true;
  if (error) {
    const Ref<NSMutableDictionary> userInfo = NSMutableDictionary::dictionary();
    userInfo->setObjectForKey(
        NS::stringWithFormat(localizedText(this, u"error.crossStoreRelationship.doubleTarget.description"_qs),
                             relationship->name(), objectID(), target->objectID(), existingSource->objectID()),
        QString(NSLocalizedDescriptionKey));
    userInfo->setObjectForKey(localizedText(this, u"error.crossStoreRelationship.doubleTarget.recovery"_qs),
                              QString(NSLocalizedRecoverySuggestionErrorKey));
    userInfo->setObjectForKey(existingSource, QString(kExistingSourceKey));
    userInfo->setObjectForKey(target, QString(kTargetKey));
    *error = NSError::errorWithDomainCodeUserInfo(HBErrorDomain, 3, userInfo);
  }
  return false;
}

Ref<NSError> HBManagedObject::createCouldNotFindTargetDocumentErrorWithURL(const Ref<NSURL>& documentURL) {
  const QString text =
      NS::stringWithFormat(localizedText(this, u"error.crossStoreRelationship.targetFileNotFound.description.%@"_qs),
                           documentURL ? documentURL->path() : QString());
  return NSError::errorWithDomainCodeUserInfo(
      HBErrorDomain, 1, NSDictionary::dictionaryWithObjectForKey(text, QString(NSLocalizedDescriptionKey)));
}
