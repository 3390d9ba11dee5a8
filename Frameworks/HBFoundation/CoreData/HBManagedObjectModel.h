// HBManagedObjectModel: the model class of every object graph of the system: a platform model
// rebuilt so that every entity is an HBEntityDescription, prepared once, with its version.
#pragma once

#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"

#include <QString>

#include <atomic>
#include <mutex>

class HBDispatchObserver;
class HBSerialDispatchQueue;
class HBVersion;
class NSBundle;

// States: rebuilt (and, when read from a URL, observing its own isEditable) → prepared
// (isReadOnly, observer gone), reached by prepareEntities or when a coordinator freezes the
// model. A loader calls modelWithNameVersionFromBundle (or initWithContentsOfURL), then
// prepareEntities, then gives the model to a coordinator; preparation must come before the
// model is shared. The observer holds the model weakly.
class HBManagedObjectModel : public NSManagedObjectModel {
  HB_OBJECT(HBManagedObjectModel, NSManagedObjectModel)
public:
  // The model file at `url` (a model file of the object-graph layer), rebuilt and observed;
  // nil when it cannot be read.
  Ref<HBManagedObjectModel> initWithContentsOfURL(const Ref<NSURL>& url);
  // The rebuild alone: entities, properties, inverses, indexes, templates, localisation and
  // version identifiers of `model` (named configurations are not carried over).
  Ref<HBManagedObjectModel> initWithModel(const Ref<NSManagedObjectModel>& model);

  // nil when the file located by URLForModelWithNameVersionFromBundle cannot be read.
  static Ref<HBManagedObjectModel> modelWithNameVersionFromBundle(const QString& name, const Ref<HBVersion>& version,
                                                                  const Ref<NSBundle>& bundle);
  // <name>.momd/<name>[-V<version>].mom inside the bundle's resources when the bundle has the
  // directory <name>.momd, else the resource <name>.mom (version unused), else nil. Nil bundle:
  // the main bundle.
  static Ref<NSURL> URLForModelWithNameVersionFromBundle(const QString& name, const Ref<HBVersion>& version,
                                                         const Ref<NSBundle>& bundle);
  // "V<version>" → the version; else nil with error 33 ("Invalid version string: %@").
  static Ref<HBVersion> versionFromIdentifierError(const QString& identifier, Ref<NSError>* error);

  void startObserving();
  // Creates the property definitions of every entity; does nothing once the model is read-only.
  void prepareEntities();
  void prepareVersion();
  void ensureInternalQueue();

  Ref<NSSet> versionIdentifiers() const override;
  void setVersionIdentifiers(const Ref<NSSet>& identifiers) override;
  void enableVersionIdentifiersOverwrite();
  // Runs the block on the internal queue with `identifiers` answered by versionIdentifiers
  // there (only while the overwrite is enabled). Without an internal queue it makes one.
  void withVersionIdentifiersOverwritePerformBlock(const Ref<NSSet>& identifiers, HB::FunctionRef<void()> block);

  // Top entities of each tree whose classes adopt HBUniquing, by name.
  Ref<NSArray> uncachedBaseEntitiesImplementingUniquing() const;
  Ref<NSArray> baseEntitiesImplementingUniquing() const { return baseEntitiesImplementingUniquing_; }
  bool hasDerivedAttributes() const { return hasDerivedAttributes_; }
  bool isReadOnly() const { return isReadOnly_.load(std::memory_order_acquire); }
  Ref<HBVersion> version() const;

  QString modelDescription() const;

protected:
  HBManagedObjectModel();
  ~HBManagedObjectModel() override;
  void dealloc() override;

private:
  Ref<HBDispatchObserver> isEditableObserver_;
  std::once_flag internalQueueOnce_;
  AtomicRef<HBSerialDispatchQueue> internalQueue_;  // "HBManagedObjectModel"
  Ref<NSSet> versionIdentifiersOverwrite_;           // only on internalQueue_
  std::atomic<bool> isVersionIdentifiersOverwriteEnabled_{false};
  bool hasDerivedAttributes_ = false;
  std::atomic<bool> isReadOnly_{false};
  AtomicRef<HBVersion> version_;
  Ref<NSArray> baseEntitiesImplementingUniquing_;
};
