// HBEntityDescription: the entity class of every model of the system: it makes, numbers and
// looks up the property definitions of its persistent, derived and standard properties.
#pragma once

#include "HBFoundation/CoreData/HBEntityNameForChangeGroupKeyProvider.h"
#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

class HBDerivedPropertyDefinition;
class HBPersistentAttributeDefinition;
class HBPersistentPropertyDefinition;
class HBPersistentRelationshipDefinition;
class HBPropertyDefinition;
class NSBundle;
class NSClass;
class NSMutableDictionary;
class NSProtocol;
class NSSet;

HB_STRING_CONSTANT(HBCrossStoreRelationshipRecordPropertySuffix, "CSR");
HB_STRING_CONSTANT(HBManagedObject_canBeInDerivedRelationship_Name, "canBeInDerivedRelationship");

// States: unprepared until createProperties ran (allPropertyDefinitionsByName nil), then
// prepared: tables and lists never change again and any thread may read them; only the
// managed object class, the property settings and the cache of affected derived properties
// are filled later. The model prepares all its entities at once, on one thread, before it
// is shared (HBManagedObjectModel::prepareEntities).
// The entity holds its definitions strongly; the class registry (entityForClass) holds the
// entity weakly, so it disappears with its model.
class HBEntityDescription : public NSEntityDescription, virtual public HBEntityNameForChangeGroupKeyProvider {
  HB_OBJECT(HBEntityDescription, NSEntityDescription)
public:
  Ref<HBEntityDescription> init();  // runs setup
  void setup();                     // makes the entity's queue when it has none

  // MARK: Model rebuild (HBManagedObjectModel)
  // Copies the class name, name, abstract flag, user info, version hash modifier and renaming
  // identifier of `entity`; properties, inverses and indexes follow with the copy steps.
  Ref<HBEntityDescription> initWithEntity(const Ref<NSEntityDescription>& entity);
  void copyPropertiesFromEntity(const Ref<NSEntityDescription>& entity);
  void copyInverseRelationshipsFromEntity(const Ref<NSEntityDescription>& entity);
  void copyIndexesFromEntity(const Ref<NSEntityDescription>& entity);

  // MARK: Preparation (idempotent; ancestors first)
  void createProperties();
  void registerClass();
  void createPersistentProperties();
  void createDerivedAndStandardPropertyDefinitions();
  void createCrossStoreRelationships();
  void createPropertyIndexes();
  void prepareAccessors();
  // The class's own declared properties, then those of the protocols it adopts (depth first).
  static void enumeratePropertyNamesForClassUsingBlock(NSClass* cls, HB::FunctionRef<void(const QString&)> block);
  static void enumeratePropertyNamesForProtocolUsingBlock(NSProtocol* protocol,
                                                          HB::FunctionRef<void(const QString&)> block);
  bool isPrepared() const { return bool(allPropertyDefinitionsByName_); }

  // MARK: Lookups (nil for unknown names)
  Ref<HBPropertyDefinition> propertyForKey(const QString& key) const;
  // "a.b": b in the destination of the persistent relationship a; nil when a is none.
  Ref<HBPropertyDefinition> propertyForKeyPath(const QString& keyPath) const;
  // Derived properties whose value depends directly on a key that names no property (the
  // class's keyPathsForValuesAffectingValueForKey); computed once per key on the entity's queue.
  Ref<NSSet> derivedPropertiesDirectlyAffectedByNonPropertyKey(const QString& key);
  Ref<NSSet> _derivedPropertiesDirectlyAffectedByNonPropertyKey(const QString& key);
  Ref<HBPropertyDefinition> propertyWithLocalizedNameForLocalization(const QString& localizedName,
                                                                     const QString& language);
  static Ref<HBPropertyDefinition> firstPropertyWithLocalizedNameForLocalizationInEntities(
      const QString& localizedName, const QString& language, const Id& entities);
  // The entity registered first for the class (a class object or an instance); nil when none.
  static Ref<HBEntityDescription> entityForClass(const Id& classOrObject);
  static Ref<HBEntityDescription> entityForClass(const NSClass* cls);
  // One entity, or each entity of a collection in order until the block stops.
  static void enumerateEntitiesUsingBlock(const Id& entities,
                                          HB::FunctionRef<void(const Ref<HBEntityDescription>&, bool&)> block);

  // The tables (property name → definition) and lists in index order; nil before preparation.
  Ref<NSDictionary> allPropertyDefinitionsByName() const { return allPropertyDefinitionsByName_; }
  Ref<NSDictionary> persistentPropertyDefinitionsByName() const { return persistentPropertyDefinitionsByName_; }
  Ref<NSDictionary> derivedPropertyDefinitionsByName() const { return derivedPropertyDefinitionsByName_; }
  Ref<NSDictionary> standardPropertyDefinitionByName() const { return standardPropertyDefinitionByName_; }
  Ref<NSArray> persistentPropertyDefinitions() const { return persistentPropertyDefinitions_; }
  Ref<NSArray> derivedPropertyDefinitions() const { return derivedPropertyDefinitions_; }
  Ref<NSArray> crossStoreRelationships() const { return crossStoreRelationships_; }
  // Nil (not empty) when the entity has no transformable attribute with a class default.
  Ref<NSArray> transformableAttributeDefinitionsWithDefaultValue() const {
    return transformableAttributeDefinitionsWithDefaultValue_;
  }
  // The persistent property "savedDerivedValues", or nil.
  Ref<HBPersistentPropertyDefinition> savedDerivedPropertiesProperty() const;
  Ref<HBSerialDispatchQueue> dispatchQueue() const { return dispatchQueue_; }
  static Ref<HBSerialDispatchQueue> classDispatchQueue();  // "HBEntityDescription"

  // MARK: Ancestry
  // rootEntity is the platform's.
  Ref<NSArray> entityAncestry() const;  // root first, the receiver last
  // Class objects from the most general subclass of HBManagedObject down to
  // managedObjectClass; empty when that class is no subclass of HBManagedObject or unknown.
  Ref<NSArray> managedObjectClassHierarchy();
  static Ref<HBEntityDescription> commonEntityOfEntities(const Ref<NSSet>& entities);

  // MARK: Class and localisation
  // The class named by managedObjectClassName; looked up again while unknown (nullptr).
  NSClass* managedObjectClass();
  Ref<NSDictionary> userInfoByPropertyName();  // property name → settings; never nil
  Ref<NSBundle> bundle();
  QString localizedStringForKeyValueLocalization(const QString& key, const QString& value, const QString& language);
  QString localizedNameForLanguagePluralValue(const QString& language, bool plural, const QString& value);

  // MARK: Diagnostics
  QString entityDescription() const;

  // MARK: HBEntityNameForChangeGroupKeyProvider
  QString entityNameForChangeGroupKey() override { return name(); }
  Id superProvider() override;

protected:
  HBEntityDescription();
  ~HBEntityDescription() override;

private:
  Ref<NSDictionary> allPropertyDefinitionsByName_;  // set once; marks a prepared entity
  Ref<NSDictionary> standardPropertyDefinitionByName_;
  Ref<NSMutableDictionary> affectedDerivedPropertiesByNonPropertyKeys_;  // only on dispatchQueue_
  std::atomic<NSClass*> managedObjectClass_{nullptr};
  AtomicRef<NSDictionary> userInfoByPropertyName_;
  Ref<HBSerialDispatchQueue> dispatchQueue_;
  Ref<NSDictionary> derivedPropertyDefinitionsByName_;
  Ref<NSDictionary> persistentPropertyDefinitionsByName_;
  Ref<NSArray> crossStoreRelationships_;
  Ref<NSArray> transformableAttributeDefinitionsWithDefaultValue_;
  Ref<NSArray> derivedPropertyDefinitions_;
  Ref<NSArray> persistentPropertyDefinitions_;
  Ref<HBPersistentPropertyDefinition> savedDerivedPropertiesProperty_;
};
