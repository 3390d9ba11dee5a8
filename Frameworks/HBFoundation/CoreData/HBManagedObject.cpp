// HBManagedObject: the base, its life cycle, its context and the questions every object answers.
#include "HBFoundation/CoreData/HBManagedObject.h"

#include "HBFoundation/CoreData/HBDerivedPropertyInstance.h"
#include "HBFoundation/CoreData/HBEntityDescription.h"
#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/HBPersistentAttributeDefinition.h"
#include "HBFoundation/CoreData/HBPersistentPropertyDefinition.h"
#include "HBFoundation/CoreData/HBUniquing.h"
#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSKeyValueCoding.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSUndoManager.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/ValueTypes/HBValueType.h"

#include <cerrno>

HB_IMPLEMENT_CLASS(HBManagedObject, NSManagedObject) {
  b.adopts(HBManagedObjectProtocol::protocolObject());
  // Hand-written accessors: registered so that resolution leaves them alone.
  HB_METHOD(b, "setUniqueID:", HBManagedObject, setUniqueID);
  HB_VALIDATOR(b, "validateUniqueID:error:", HBManagedObject, validateUniqueIDError);
  HB_METHOD(b, "canBeInDerivedRelationship", HBManagedObject, canBeInDerivedRelationship);
  HB_CLASS_METHOD(b, "canBeInDerivedRelationshipSupportsDerivedProperties", HBManagedObject,
                  canBeInDerivedRelationshipSupportsDerivedProperties);
  HB_CLASS_METHOD(b, "localizedEntityNameValueType", HBManagedObject, localizedEntityNameValueType);
}

HBManagedObject::HBManagedObject() = default;
HBManagedObject::~HBManagedObject() = default;

namespace {

// The object's context when it may keep one: a context of the system that is not migrating.
Ref<HBManagedObjectContext> bindableContext(const Ref<NSManagedObjectContext>& platformContext) {
  const Ref<HBManagedObjectContext> context = platformContext.as<HBManagedObjectContext>();
  return context && !context->isMigrating() ? context : nullptr;
}

}  // namespace

// MARK: Initialisation and state

Ref<HBManagedObject> HBManagedObject::initWithEntityInsertIntoManagedObjectContext(
    const Ref<NSEntityDescription>& entity, const Ref<NSManagedObjectContext>& context) {
  if (!super::initWithEntityInsertIntoManagedObjectContext(entity, context)) return nullptr;
  _entity = entity.as<HBEntityDescription>();
  if (const Ref<HBManagedObjectContext> bound = bindableContext(context)) _hbManagedObjectContext.store(bound);
  return this;
}

HBEntityDescription* HBManagedObject::hbEntity() const { return _entity.get(); }

Ref<HBManagedObjectContext> HBManagedObject::hbManagedObjectContext() const { return _hbManagedObjectContext.load(); }

Ref<HBManagedObjectContext> HBManagedObject::hbManagedObjectContextReturningError(Ref<NSError>* error) {
  Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  if (!context && error) {
    *error = NSError::errorWithDomainCodeFormat(HBErrorDomain, HBErrorCodeDisposedObject,
                                                QStringLiteral("Object of class %@ is disposed, cannot access its context any longer"),
                                                className());
  }
  return context;
}

bool HBManagedObject::isBeingDeleted() { return _isBeingDeleted; }

void HBManagedObject::setIsBeingDeleted(bool isBeingDeleted) {
  // Derived relationships that read canBeInDerivedRelationship drop (or take back) the object.
  const QString key = HBManagedObject_canBeInDerivedRelationship_Name;
  willChangeValueForKey(key);
  _isBeingDeleted = isBeingDeleted;
  didChangeValueForKey(key);
}

bool HBManagedObject::isDisposed() {
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  return !context || context->isDisposing();
}

bool HBManagedObject::isNotDisposedReturningError(Ref<NSError>* error) {
  if (hbManagedObjectContext()) return true;
  if (error) {
    *error = NSError::errorWithDomainCodeFormat(HBErrorDomain, HBErrorCodeDisposedObject,
                                                QStringLiteral("Object of class %@ is disposed"), className());
  }
  return false;
}

bool HBManagedObject::arePersistentSideEffectsAllowed() {
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  return context && context->arePersistentSideEffectsAllowed();
}

bool HBManagedObject::wasInsertedInCycle() {
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  return context && context->wasObjectInsertedInCycle(this);
}

bool HBManagedObject::isKeepingLastValues() { return false; }
void HBManagedObject::willBeDeleted() {}
bool HBManagedObject::isDeletable(Ref<NSError>*) { return true; }
bool HBManagedObject::isExplicitlyDeletable(Ref<NSError>* error) { return isDeletable(error); }

bool HBManagedObject::canBeInDerivedRelationship() {
  willAccessValueForStandardPropertyWithKey(HBManagedObject_canBeInDerivedRelationship_Name);
  return !_isBeingDeleted;
}

// MARK: Binding and the table by unique ID

void HBManagedObject::bindToPlatformContext() {
  if (const Ref<HBManagedObjectContext> context = bindableContext(managedObjectContext())) {
    _hbManagedObjectContext.store(context);
  }
}

void HBManagedObject::leaveTableByUniqueID() {
  // The flag spares the context a lookup for the many objects that are not in the table.
  if (!_isInTableByUniqueID) return;
  _isInTableByUniqueID = false;
  if (const Ref<HBManagedObjectContext> context = hbManagedObjectContext()) {
    context->removeObjectFromTableByUniqueID(this);
  }
}

void HBManagedObject::freeDerivedValues() {
  freeDerivedPropertyInstances();
  _dynamicDependencies.clear();
  leaveTableByUniqueID();
}

void HBManagedObject::clearPManagedObjectContext() {
  if (!hbManagedObjectContext()) return;
  freeDerivedValues();
  _hbManagedObjectContext.store(nullptr);
}

// MARK: Life cycle

void HBManagedObject::awakeAsFault() {
  super::awakeAsFault();
  _entity = entity().as<HBEntityDescription>();
  bindToPlatformContext();
}

void HBManagedObject::awakeFromInsert() {
  bindToPlatformContext();
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  if (context && isKeepingLastValues()) context->registerChangeForLastValues();
  // A deleted object inserted again keeps its values: no defaults are set over them.
  const bool wasReportedDeleted = isDeleted();
  _isBeingDeleted = false;
  super::awakeFromInsert();
  _entity = entity().as<HBEntityDescription>();
  markAsBeingInserted();
  if (!wasReportedDeleted && _entity) {
    // Each object gets its own copy of a transformable default through the property's setter.
    const Ref<NSArray> attributes = _entity->transformableAttributeDefinitionsWithDefaultValue();
    for (const Id& item : NS::enumerable(Id(attributes))) {
      auto* attribute = dynamic_cast<HBPersistentAttributeDefinition*>(item.get());
      if (!attribute) continue;
      const Id value = attribute->defaultValue();
      setValueForProperty(value && dynamic_cast<const NSCopying*>(value.get()) ? value->copy() : value, attribute);
    }
  }
  crossStoreRelationship_awakeFromInsert();
}

void HBManagedObject::markAsBeingInserted() {
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  if (context && isKeepingLastValues() && context->isLastValuesRegistrationEnabled()) {
    context->rememberObjectAsInsertedInCycle(this);
  }
}

void HBManagedObject::awakeFromFetch() {
  super::awakeFromFetch();
  if (!_entity) _entity = entity().as<HBEntityDescription>();
  bindToPlatformContext();
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  if (context && context->isMaintainingLookupTableByUniqueID() && dynamic_cast<HBUniquing*>(this)) {
    _isInTableByUniqueID = context->addObjectToTableByUniqueID(this);
  }
}

void HBManagedObject::awakeFromSnapshotEvents(NSSnapshotEventType events) {
  super::awakeFromSnapshotEvents(events);
  bindToPlatformContext();
  if (!(events & NSSnapshotEventUndoDeletion)) return;
  if (const Ref<HBManagedObjectContext> context = hbManagedObjectContext()) context->removeFromObjectsDeletedInCycle(this);
  setIsBeingDeleted(false);
  markAsBeingInserted();
}

void HBManagedObject::rememberLastPersistentAttributesBeforeDelete() {
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  if (!context || !_entity) return;
  const Ref<NSArray> properties = _entity->persistentPropertyDefinitions();
  for (const Id& item : NS::enumerable(Id(properties))) {
    auto* property = dynamic_cast<HBPersistentPropertyDefinition*>(item.get());
    if (!property || property->isRelationship()) continue;
    const Id value = primitiveValueForKey(property->name());
    if (value) context->rememberLastValueForObjectAndPropertyOverwriteExisting(value, this, property, false);
  }
}

void HBManagedObject::prepareForDeletion() {
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  if (context && isKeepingLastValues() && context->isLastValuesRegistrationEnabled()) {
    rememberLastPersistentAttributesBeforeDelete();
    context->addToObjectsDeletedInCycle(this);
  }
  if (context) context->clearKVNotificationsForObject(this);
  super::prepareForDeletion();
  leaveTableByUniqueID();
  setIsBeingDeleted(true);
}

void HBManagedObject::willTurnIntoFault() {
  if (const Ref<HBManagedObjectContext> context = hbManagedObjectContext()) {
    leaveTableByUniqueID();
    if (!isBeingDealloced()) {
      const Ref<NSPersistentStore> store = objectID() ? objectID()->persistentStore<NSPersistentStore>() : nullptr;
      if (store && !store->persistentStoreCoordinator()) {
        // The store left its coordinator: nothing of the object can be reached any more.
        context->removeFromObjectsDeletedInCycle(this);
        context->clearKVNotificationsForObject(this);
        clearPManagedObjectContext();
      } else if (!context->shouldObjectDelayFreeDerivedValues(this) && !_isBeingRefreshed) {
        context->clearKVNotificationsForObject(this);
        freeDerivedValues();
        if (_isBeingDeleted) clearPManagedObjectContext();
      }
    }
  }
  super::willTurnIntoFault();
}

void HBManagedObject::dealloc() {
  // The derived state belongs to the context's queue; deallocation may run on any thread.
  if (const Ref<HBManagedObjectContext> context = hbManagedObjectContext()) {
    context->asCurrentQueuePerformBlock([this] { clearPManagedObjectContext(); });
  }
  _isBeingDealloced = true;
  _entity = nullptr;
  super::dealloc();
}

// MARK: Refreshing

void HBManagedObject::refreshFromStore() {
  if (isInserted()) return;
  const Ref<HBManagedObjectContext> context = hbManagedObjectContext();
  if (!context) return;
  const Ref<NSFetchRequest> request = NSFetchRequest::alloc()->initWithEntityName(entity()->name());
  request->setPredicate(NSPredicate::predicateWithFormat(QStringLiteral("self == %@"), Id(this)));
  request->setIncludesPendingChanges(false);
  Ref<NSError> error;
  const Ref<NSArray> found = context->executeFetchRequestError(request, &error);
  const int fetchErrno = errno;
  HBAssert(found, "refetch of single object failed with %@, errno = %i", error, fetchErrno);
  HBAssert(found->count() <= 1, "refetch of single object did return more than one object (%lu)", found->count());
  const Ref<NSUndoManager> undoManager = context->undoManager();
  if (found->count() == 1) {
    const Ref<NSDictionary> before = persistentValues();
    _isBeingRefreshed = true;
    context->refreshObjectMergeChanges(this, true);
    _isBeingRefreshed = false;
    bool groupOpened = false;
    const Ref<NSArray> properties = _entity ? _entity->persistentPropertyDefinitions() : nullptr;
    for (const Id& item : NS::enumerable(Id(properties))) {
      auto* property = dynamic_cast<HBPersistentPropertyDefinition*>(item.get());
      if (!property) continue;
      Id old = before->objectForKey(property->name());
      if (old == NSNull::null()) old = nullptr;
      const Id now = valueForProperty(property);
      if (old == now || NS::isEqual(old, now)) continue;
      if (!groupOpened && undoManager) {
        undoManager->beginUndoGrouping();
        groupOpened = true;
      }
      fireDynamicDependenciesForProperty(property);
    }
    if (groupOpened) undoManager->endUndoGrouping();
    return;
  }
  // Gone from the store: the object is deleted here as well.
  if (undoManager) undoManager->beginUndoGrouping();
  if (isKeepingLastValues() && context->isLastValuesRegistrationEnabled()) context->addToObjectsDeletedInCycle(this);
  context->clearKVNotificationsForObject(this);
  leaveTableByUniqueID();
  setIsBeingDeleted(true);
  context->refreshObjectMergeChanges(this, false);
  if (undoManager) undoManager->endUndoGrouping();
}
