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

class HBDerivedPropertyDefinition;
class HBEntityDescription;
class HBManagedObjectContext;
class HBPersistentPropertyDefinition;
class HBPropertyDefinition;
class NSError;
struct HBDerivedPropertyInstance;

// Used on its context's queue. Sections below belong to topics; each topic's bodies live in
// HBManagedObject-<Topic>.cpp.
class HBManagedObject : public NSManagedObject {
  HB_OBJECT(HBManagedObject, NSManagedObject)
public:
  // MARK: Base and life cycle (HBManagedObject.cpp)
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
