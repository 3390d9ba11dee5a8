// HBManagedObject: the base of every persistent object of the system: its entity and context,
// life cycle, unique IDs, accessors made at run time, derived properties, dynamic
// dependencies and saved derived values.
#pragma once

#include "HBFoundation/CoreData/HBInlineIDSet.h"
#include "HBFoundation/CoreData/HBManagedObjectProtocol.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"

#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class HBCrossStoreRelationshipRecord;
class HBDerivedPropertyDefinition;
class HBDerivedPropertyDependency;
class HBEntityDescription;
class HBManagedObjectContext;
class HBPersistentPropertyDefinition;
class HBPersistentRelationshipDefinition;
class HBPropertyDefinition;
class HBValueType;
class NSDictionary;
class NSError;
class NSIndexSet;
class NSSet;
class NSURL;
struct HBDerivedPropertyInstance;

// Used on its context's queue. Sections below belong to topics; each topic's bodies live in
// HBManagedObject-<Topic>.cpp.
class HBManagedObject : public NSManagedObject, virtual public HBManagedObjectProtocol {
  HB_OBJECT(HBManagedObject, NSManagedObject)
public:
  // MARK: Base and life cycle (HBManagedObject.cpp)
  struct ClassMethods : NSManagedObject::ClassMethods {
    // Installs the accessors of the class's entity (HBManagedObject-PropertyAccessors.cpp).
    bool resolveInstanceMethod(SEL selector) override;
    // The property definition's value type from the class's entity, else the inherited lookup.
    Ref<HBValueType> valueTypeForKey(const QString& key) override;
    Ref<HBValueType> localizedEntityNameValueType();  // the shared string value type
    // NO for a key naming a derived property of the class's entity: derived values announce
    // their changes themselves, batched at the context's notification moment (the body is with
    // the derived properties); the inherited answer for every other key.
    bool automaticallyNotifiesObserversForKey(const QString& key) override;
    // Exists only to declare the standard property "canBeInDerivedRelationship".
    bool canBeInDerivedRelationshipSupportsDerivedProperties() { return true; }
    // Parses a unique URI ("x-coredata-u://<store>/<entity>/<unique ID>"); false with code 8
    // of HBErrorDomain for any other URL. Outs may be nullptr.
    bool storeIDEntityNameUniqueIDFromUniqueURIError(QString* storeID, QString* entityName, QString* uniqueID,
                                                     const Ref<NSURL>& uniqueURI, Ref<NSError>* error);
  };

  // Keeps the entity and, unless the context is migrating, the context.
  Ref<HBManagedObject> initWithEntityInsertIntoManagedObjectContext(const Ref<NSEntityDescription>& entity,
                                                                    const Ref<NSManagedObjectContext>& context);

  HBEntityDescription* hbEntity() const;
  // The context, nil once the object is disposed (atomic: readable from any thread).
  Ref<HBManagedObjectContext> hbManagedObjectContext() const;
  // The context; nil (and, when asked, error 11 of HBErrorDomain) once the object is disposed.
  Ref<HBManagedObjectContext> hbManagedObjectContextReturningError(Ref<NSError>* error);
  bool isBeingDeleted() override;
  void setIsBeingDeleted(bool isBeingDeleted);  // notifies "canBeInDerivedRelationship"
  bool isDisposed() override;
  bool hb_isDisposed() override { return isDisposed(); }
  bool isNotDisposedReturningError(Ref<NSError>* error);  // error 11 of HBErrorDomain
  bool isBeingDealloced() const { return _isBeingDealloced; }
  bool isBeingRefreshed() const { return _isBeingRefreshed; }
  bool arePersistentSideEffectsAllowed();  // false without a context
  bool wasInsertedInCycle();
  Ref<NSManagedObjectID> objectID() override { return NSManagedObject::objectID(); }
  Ref<NSManagedObjectID> objectID() const { return NSManagedObject::objectID(); }
  virtual bool isKeepingLastValues();
  virtual void willBeDeleted();
  virtual bool isDeletable(Ref<NSError>* error);
  virtual bool isExplicitlyDeletable(Ref<NSError>* error);  // isDeletable in the base
  // Frees the derived values and forgets the context: the object is disposed from then on.
  void clearPManagedObjectContext();
  virtual void freeDerivedValues();
  void markAsBeingInserted();
  void rememberLastPersistentAttributesBeforeDelete();
  // Brings a saved object in line with its store (changes of another context or process).
  void refreshFromStore();

  // Life-cycle hooks of the platform; overrides call these.
  void awakeAsFault() override;  // binds an object made from a store, as initialisation does
  void awakeFromInsert() override;
  void awakeFromFetch() override;
  void awakeFromSnapshotEvents(NSSnapshotEventType events) override;
  void prepareForDeletion() override;
  void willTurnIntoFault() override;

  // Unique IDs and URIs (HBManagedObject-UniqueIDs.cpp).
  void createUniqueID();
  virtual void createNewUniqueIDForRenumbering();
  // Keeps the context's table by unique ID current; HBUniquing adopters forward to it.
  virtual void setUniqueID(const QString& uniqueID);
  bool validateUniqueIDError(Id& value, Ref<NSError>* error);
  // For HBUniquing adopters with a non-empty unique ID; nil otherwise.
  Ref<NSURL> uniqueURI();
  // The unique URI, else the URI of the object ID (made permanent first when temporary).
  Ref<NSURL> mostPermanentURI();

  // Validation (HBManagedObject-Validation.cpp).
  virtual bool validate(Ref<NSError>* error);  // hook, after the platform's validation
  bool validateForInsert(Ref<NSError>* error) override;
  bool validateForUpdate(Ref<NSError>* error) override;
  bool validateForDelete(Ref<NSError>* error) override;

  // Localisation, value types and keys (HBManagedObject-Localization.cpp).
  QString localizedStringForKeyValue(const QString& key, const QString& value) override;
  QString localizedEntityName();
  Ref<HBValueType> valueTypeForKey(const QString& key) override;
  Id valueForUndefinedKey(const QString& key) override;
  // Whether the entity is of any of them (an entity or a collection of entities).
  bool isKindOfEntities(const Id& entities);
  // Registers the read; false while the object is being deleted.
  bool canBeInDerivedRelationship();

  // MARK: Cross-store relationships (declared for the protocol and awakeFromInsert)
  bool connectCrossStoreRelationshipForKeyWithUserNamePasswordModeError(const QString& key, const QString& userName,
                                                                      const QString& password, int64_t mode,
                                                                      Ref<NSError>* error) override;
  void crossStoreRelationship_awakeFromInsert();

  // MARK: Property accessors made at run time (HBManagedObject-PropertyAccessors.cpp)
  HBPropertyDefinition* propertyForKey(const QString& key) const;
  HBPersistentPropertyDefinition* persistentPropertyForKey(const QString& key) const;
  // Without "." the key's definition; otherwise asked of the first key's value.
  HBPropertyDefinition* propertyForKeyPath(const QString& keyPath);
  Id valueForProperty(HBPropertyDefinition* property);
  void setValueForProperty(const Id& value, HBPropertyDefinition* property);
  bool mayChangePropertyError(HBPropertyDefinition* property, Ref<NSError>* error);
  bool mayChangeValueForKeyError(const QString& key, Ref<NSError>* error) override;
  // Bit 0: editable; 0: read-only.
  uint64_t presentationModeForPropertyDescription(HBPropertyDefinition* property, Id* description);
  uint64_t presentationModeForKeyDescription(const QString& key, Id* description) override;
  // Raises NSInternalInconsistencyException: a change of the key (nil: a deletion) is refused.
  [[noreturn]] void raiseAccessExceptionForKey(const QString& key);
  // Property keys go through the accessors made at run time.
  Id valueForKey(const QString& key) override;
  void setValueForKey(const Id& value, const QString& key) override;
  // Every persistent property's value (copied when copyable, NSNull for nil) by name.
  Ref<NSDictionary> persistentValues();
  // The generated accessors' bodies, also used by the typed accessors of subclasses.
  Id persistentValueForProperty(HBPersistentPropertyDefinition* property);
  void setPersistentValueForProperty(const Id& value, HBPersistentPropertyDefinition* property);
  void changePersistentRelationshipWithSetMutationUsingObjects(HBPersistentPropertyDefinition* relationship,
                                                               NSKeyValueSetMutationKind mutation,
                                                               const Ref<NSSet>& objects);
  Id derivedValueForProperty(HBDerivedPropertyDefinition* property);
  Id directDerivedValueForProperty(HBDerivedPropertyDefinition* property);
  void setDirectDerivedValueForProperty(const Id& value, HBDerivedPropertyDefinition* property);
  // The notifications around every generated change.
  void willChangePersistentPropertyToValue(HBPersistentPropertyDefinition* property, const Id& value);
  void didChangePersistentProperty(HBPersistentPropertyDefinition* property);
  void willChangePersistentRelationshipWithSetMutationUsingObjects(HBPersistentPropertyDefinition* relationship,
                                                                   NSKeyValueSetMutationKind mutation,
                                                                   const Ref<NSSet>& objects);
  void didChangePersistentRelationshipWithSetMutationUsingObjects(HBPersistentPropertyDefinition* relationship,
                                                                  NSKeyValueSetMutationKind mutation,
                                                                  const Ref<NSSet>& objects);
  // Last values of persistent properties: the values at the start of the change cycle.
  Id lastValueForProperty(HBPropertyDefinition* property);
  Id lastValueForKey(const QString& key);
  void setLastValueForPeristentProperty(const Id& value, HBPropertyDefinition* property);
  bool wasValueForPropertyModifiedInCycleValueLastValue(HBPropertyDefinition* property, Id* value, Id* lastValue);
  bool wasValueForKeyModifiedInCycleValueLastValue(const QString& key, Id* value, Id* lastValue);
  bool wasValueForKeyPathModifiedInCycleValueLastValue(const QString& keyPath, Id* value, Id* lastValue);

  // MARK: Derived properties (HBManagedObject-DerivedProperties.cpp)
  // All on the context's queue. A derived value is calculated on first read, cached in the
  // property's instance and flushed when anything the calculation read changes. Objects
  // without a context answer nil for every derived property.
  void ensureDerivedPropertyInstances();
  // The value cached in the instance at the index (nil without instances or value).
  Id cachedDerivedValueAtIndex(uint64_t derivedPropertyIndex) const;
  // The derived getter's body (what the getter installed per derived property runs): calls
  // the access preparers, answers the last value while the context uses last values, else the
  // cached or newly calculated value, and registers the read in the current calculation step.
  Id valueForDerivedProperty(HBDerivedPropertyDefinition* property);
  // Calculates and caches; the reentrant-calculation marker while the property is being
  // calculated on this object.
  Id calculateValueForDerivedProperty(HBDerivedPropertyDefinition* property);
  // The hook computing the value: performs the definition's calculate selector (nil without).
  virtual Id valueForCalculatingDerivedProperty(HBDerivedPropertyDefinition* property);
  void flushDerivedProperty(HBDerivedPropertyDefinition* property);
  void updateAndFlushIfChangedDerivedProperty(HBDerivedPropertyDefinition* property);
  // Recalculates the named property at the context's next delayed flushing (nothing before
  // the first access to any derived property).
  void requestDelayedFlushingForKey(const QString& key);
  // After a flush: performs the definition's did-flush selector when it has one.
  virtual void didFlushDerivedProperty(HBDerivedPropertyDefinition* property);
  // Sets a derived value directly; it stays valid until the property is flushed.
  void setValueForDerivedProperty(const Id& value, HBDerivedPropertyDefinition* property);
  void setLastValueForDerivedProperty(const Id& value, HBDerivedPropertyDefinition* property);
  Id calculateLastValueForDerivedProperty(HBDerivedPropertyDefinition* property);
  void flushRememberedLastDerivedPropertyValues();
  // The valid flag; false while the object has no instances (or for an unknown key).
  bool isDerivedValueForKeyCalculated(const QString& key);
  bool isDerivedValueForDerivedPropertyCalculated(HBDerivedPropertyDefinition* property) const;
  // The dependency of the derived property being calculated in this context now, or nil.
  Ref<HBDerivedPropertyDependency> currentDerivedPropertInstance();
  // For a calculator serving several objects at once: unless the context uses last values, a
  // change of anything read flushes the property on all of them.
  void derivedPropertyCalculatorWillCalculateObjects(const Id& objects);
  // Records a read of the property in the context's current calculation step.
  void registerDependencyForProperty(HBPropertyDefinition* property);
  // For getters that subclasses write for standard properties.
  void willAccessValueForStandardPropertyWithKey(const QString& key);
  virtual void disableCalculationWarningsForKey(const QString& key) {}
  // Lets observers of key paths through object values let go, then drops every instance and
  // empties the dependency sets (from freeDerivedValues).
  void freeDerivedPropertyInstances();
  // Key-value observation: derived properties count their observers, so that a flush of an
  // observed one registers a batched notification with the context.
  void addObserverForKeyPathOptionsContext(NSObject* observer, const QString& keyPath,
                                           NSKeyValueObservingOptions options, void* context) override;
  void removeObserverForKeyPath(NSObject* observer, const QString& keyPath) override;
  void removeObserverForKeyPathContext(NSObject* observer, const QString& keyPath, void* context) override;
  // For a key path through other objects the object reports itself as no fault once while the
  // inherited removal runs, so letting go of what the path reached does not fire the fault.
  void doRemoveObserverForKeyPath(NSObject* observer, const QString& keyPath, void* context, bool matchContext);
  // False once while a removal of a dotted key path asks (then as the platform says).
  bool isFault() const override;
  void registerObservationForProperty(HBPropertyDefinition* property);
  void unregisterObservationForProperty(HBPropertyDefinition* property);
  uint32_t registeredObservationsForDerivedProperty(HBPropertyDefinition* property) const;
  uint32_t registeredObservationsForDerivedPropertyKey(const QString& key);
  void registerKVNotificationIfNeededForProperty(HBPropertyDefinition* property);
  // Called by the context at the notification moment with the value at the first
  // registration: observers see the old value before and the new one after.
  virtual void notifyObservedPropertyPreviousValue(HBPropertyDefinition* property, const Id& previousValue);

  // MARK: Saved derived values (HBManagedObject-SavedDerivedValues.cpp)
  // Hooks: the names of the derived properties saved with the object (nil: none), and
  // restored from the saved values (the base: the saved ones).
  virtual Ref<NSSet> keysOfDerivedValuesForSaving();
  virtual Ref<NSSet> keysOfDerivedValuesForRestoring();
  // The entity's saved-derived-properties attribute, read and written without notification;
  // nil and no effect without one.
  Ref<NSDictionary> savedDerivedValues();
  void setSavedDerivedValues(const Ref<NSDictionary>& values);
  // Each key for saving mapped to the saved form of the current value (nil results left out);
  // nil without keys.
  Ref<NSDictionary> derivedValuesForSaving();
  // Stores the restored values as valid, without notifications or firing.
  void setDerivedValuesForSaving(const Ref<NSDictionary>& values);
  // Relationship values are saved as unique IDs (collections mapped member by member).
  Id savedValueFromValueForDerivedProperty(const Id& value, HBDerivedPropertyDefinition* property);
  Id valueFromSavedValueForDerivedProperty(const Id& savedValue, HBDerivedPropertyDefinition* property);
  Id savedDerivedPropertyValueForKey(const QString& key);
  bool isUsingSavedDerivedValues() const { return _isUsingSavedDerivedValues; }
  void setIsUsingSavedDerivedValues(bool isUsing);

  // MARK: Dynamic dependencies (HBManagedObject-DynamicDependencies.cpp)
  void fireDynamicDependenciesForProperty(HBPropertyDefinition* property);
  void fireDynamicDependenciesForKey(const QString& key);
  // The inherited notification, then the dependencies of the key fire: every change of a
  // persistent value (the generated setters send these) or of a standard property (whose
  // setter a subclass writes with them) fires what read it.
  void didChangeValueForKey(const QString& key) override;
  void didChangeValueForKeyWithSetMutationUsingObjects(const QString& key, NSKeyValueSetMutationKind kind,
                                                       const Ref<NSSet>& objects) override;
  void didChangeValuesAtIndexesForKey(NSKeyValueChange kind, const Ref<NSIndexSet>& indexes,
                                      const QString& key) override;
  void notifyChangesInPersistentProperties();
  // The per-property sets (empty until the first registration), for the context's sweeps.
  std::vector<HB::InlineIDSet<6>>& dynamicDependencies() { return _dynamicDependencies; }

  // MARK: Cross-store relationships (HBManagedObject-CrossStoreRelationships.cpp)
  // A cross-store relationship R (a transient relationship definition) has a record property P
  // holding an HBCrossStoreRelationshipRecord that says where R's target lives. The object
  // keeps both consistent: a known target fills the record; a changed record reconnects R,
  // loading the target document's store only when asked to (mode 1).
  // The record of the relationship named by the key, after every record was filled from its
  // target; nil for a key that names no cross-store relationship.
  Ref<HBCrossStoreRelationshipRecord> recordForCrossStoreRelationshipForKey(const QString& key);
  // Sets the record property, then validates the relationship against it.
  void setRecordForCrossStoreRelationshipForKey(const Ref<HBCrossStoreRelationshipRecord>& record, const QString& key);
  // Clears the relationship when a record is set and the current target is not its target.
  void validateCrossStoreRelationship(HBPersistentRelationshipDefinition* relationship);
  // Stores the target's targeting record as the record when it differs.
  void fillValueForCrossStoreRelationship(HBPersistentRelationshipDefinition* relationship);
  void fillCrossStoreRelationshipValues();
  // Whether any cross-store relationship of the entity has a target.
  bool hasCrossStoreRelationships();
  // A record pointing at this object: its unique URI and a bookmark of its store's document
  // (without credentials); no origin, no name.
  Ref<HBCrossStoreRelationshipRecord> targetingCrossStoreRelationshipRecord();
  // The record names this object's document and, when it has a target object URI, this object.
  bool isTargetOfCrossStoreRelationshipRecord(const Ref<HBCrossStoreRelationshipRecord>& record);
  // Queues, at the context's minimal moment, validating and connecting the relationship with
  // mode 0 and failures reported to the context's cross-store relationship delegate.
  void didChangeRecordForCrossStoreRelationship(HBPersistentRelationshipDefinition* relationship);
  void didChangeCrossStoreRelationship(HBPersistentRelationshipDefinition* relationship);
  // Connects the relationship to the record's target (steps in the .cpp). A failure leaves the
  // record as it was and the relationship cleared when it had a wrong target.
  bool connectCrossStoreRelationshipWithUserNamePasswordModeError(HBPersistentRelationshipDefinition* relationship,
                                                                 const QString& userName, const QString& password,
                                                                 int32_t mode, Ref<NSError>* error);
  void connectCrossStoreRelationshipWithUserNamePasswordModeNotifyOnFailure(
      HBPersistentRelationshipDefinition* relationship, const QString& userName, const QString& password, int32_t mode,
      bool notifyOnFailure);
  // Steps of connecting that subclasses may change; user name and password are for targets
  // that need credentials (the base uses neither).
  virtual Ref<NSPersistentStore> targetStoreForCrossStoreRelationshipRecordUserNamePasswordAddIfNeededError(
      const Ref<HBCrossStoreRelationshipRecord>& record, const QString& userName, const QString& password,
      bool addIfNeeded, Ref<NSError>* error);
  virtual Ref<NSPersistentStore> addTargetStoreForCrossStoreRelationshipRecordWithDocumentURLError(
      const Ref<HBCrossStoreRelationshipRecord>& record, const Ref<NSURL>& documentURL, Ref<NSError>* error);
  // The context delegate's URL when it gives one, else the URL as resolved; nil with the
  // delegate's error.
  virtual Ref<NSURL> adjustedTargetDocumentURLForCrossStoreRelationshipRecordError(
      const Ref<NSURL>& documentURL, const Ref<HBCrossStoreRelationshipRecord>& record, Ref<NSError>* error);
  virtual Ref<NSManagedObject> fetchTargetObjectWithURIStoreForCrossStoreRelationshipWithKeyUserNamePasswordError(
      const Ref<NSURL>& targetObjectURI, const Ref<NSPersistentStore>& store, const QString& key,
      const QString& userName, const QString& password, Ref<NSError>* error);
  // false (HBErrorDomain 3) when the to-one relationship's inverse on the target already holds
  // another object.
  virtual bool checkInverseForConnectingRelationshipToTargetError(HBPersistentRelationshipDefinition* relationship,
                                                                  const Ref<NSManagedObject>& target,
                                                                  Ref<NSError>* error);
  // HBErrorDomain 1 naming the document's path.
  virtual Ref<NSError> createCouldNotFindTargetDocumentErrorWithURL(const Ref<NSURL>& documentURL);

protected:
  HBManagedObject();
  ~HBManagedObject() override;

  // MARK: Fields of the topics (each topic adds its own below its name)
  // Base and life cycle
  void dealloc() override;
  // Binds to the platform's context unless it is migrating (then the object keeps none).
  void bindToPlatformContext();
  void leaveTableByUniqueID();
  Ref<HBEntityDescription> _entity;  // cleared at the start of deallocation
  AtomicRef<HBManagedObjectContext> _hbManagedObjectContext;
  bool _isBeingDeleted = false;
  bool _isBeingRefreshed = false;
  bool _isInTableByUniqueID = false;
  // Set at the start of deallocation; the entity alone cannot tell (a fault made from a store
  // has none until it wakes).
  bool _isBeingDealloced = false;
  // Derived properties
  std::vector<HBDerivedPropertyInstance> _derivedPropertyInstances;
  // Key-value observers per observed derived property (by identity); made on first use.
  std::unique_ptr<std::map<HBPropertyDefinition*, uint32_t>> _observationCountsByPropertyPointer;
  // Set while an observer of a dotted key path is removed; the next isFault clears it, and so
  // does valueForKey before it reads.
  mutable bool _forceNoFaultForRemoveObserver = false;
  // Saved derived values
  bool _isUsingSavedDerivedValues = false;
  // Dynamic dependencies
  std::vector<HB::InlineIDSet<6>> _dynamicDependencies;
};
