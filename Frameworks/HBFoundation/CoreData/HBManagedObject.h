// HBManagedObject: the base of every persistent object of the system: its entity and context,
// life cycle, unique IDs, accessors made at run time, derived properties, dynamic
// dependencies and saved derived values.
#pragma once

#include "HBFoundation/CoreData/HBInlineIDSet.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class HBCrossStoreRelationshipRecord;
class HBDerivedPropertyDefinition;
class HBEntityDescription;
class HBManagedObjectContext;
class HBPersistentPropertyDefinition;
class HBPersistentRelationshipDefinition;
class HBPropertyDefinition;
class NSError;
class NSURL;
struct HBDerivedPropertyInstance;

// Used on its context's queue. Sections below belong to topics; each topic's bodies live in
// HBManagedObject-<Topic>.cpp.
class HBManagedObject : public NSManagedObject {
  HB_OBJECT(HBManagedObject, NSManagedObject)
public:
  // MARK: Base and life cycle (HBManagedObject.cpp)
  struct ClassMethods : NSManagedObject::ClassMethods {
    // Parses a unique URI into store ID, entity name and unique ID. (declared by coord; stub
    // body in HBManagedObject-Stubs.cpp until its owner lands)
    bool storeIDEntityNameUniqueIDFromUniqueURIError(QString* storeID, QString* entityName, QString* uniqueID,
                                                     const Ref<NSURL>& uniqueURI, Ref<NSError>* error);
  };
  // (declared by coord; stub bodies in HBManagedObject-Stubs.cpp until their owner lands)
  virtual void createNewUniqueIDForRenumbering();
  Ref<NSURL> uniqueURI();
  HBEntityDescription* hbEntity() const;
  // The context, nil once the object is disposed (atomic: readable from any thread).
  Ref<HBManagedObjectContext> hbManagedObjectContext() const;
  bool isBeingDeleted() override;
  virtual bool isDisposed();
  bool hb_isDisposed() override { return isDisposed(); }
  virtual bool isKeepingLastValues();
  virtual void willBeDeleted();
  virtual bool isDeletable(Ref<NSError>* error);
  // Frees the derived values and forgets the context: the object is disposed from then on.
  void clearPManagedObjectContext();
  virtual void freeDerivedValues();

  // MARK: Property accessors made at run time (HBManagedObject-PropertyAccessors.cpp)
  HBPropertyDefinition* propertyForKey(const QString& key) const;
  HBPersistentPropertyDefinition* persistentPropertyForKey(const QString& key) const;
  Id valueForProperty(HBPropertyDefinition* property);
  void setValueForProperty(const Id& value, HBPropertyDefinition* property);
  bool mayChangePropertyError(HBPropertyDefinition* property, Ref<NSError>* error);

  // MARK: Derived properties (HBManagedObject-DerivedProperties.cpp)
  void ensureDerivedPropertyInstances();
  // The value cached in the instance at the index (nil without instances or value).
  Id cachedDerivedValueAtIndex(uint64_t derivedPropertyIndex) const;
  Id calculateValueForDerivedProperty(HBDerivedPropertyDefinition* property);
  void flushDerivedProperty(HBDerivedPropertyDefinition* property);
  void updateAndFlushIfChangedDerivedProperty(HBDerivedPropertyDefinition* property);
  // Records a read of the property in the context's current calculation step.
  void registerDependencyForProperty(HBPropertyDefinition* property);
  virtual void notifyObservedPropertyPreviousValue(HBPropertyDefinition* property, const Id& previousValue);

  // MARK: Dynamic dependencies (HBManagedObject-DynamicDependencies.cpp)
  void fireDynamicDependenciesForProperty(HBPropertyDefinition* property);
  void fireDynamicDependenciesForKey(const QString& key);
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
  bool _isBeingDeleted = false;
  // Derived properties
  std::vector<HBDerivedPropertyInstance> _derivedPropertyInstances;
  // Dynamic dependencies
  std::vector<HB::InlineIDSet<6>> _dynamicDependencies;
};
