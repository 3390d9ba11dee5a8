// NSManagedObjectModel: a set of entities and fetch request templates, read from a model
// file or built in code.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class NSArray;
class NSDictionary;
class NSEntityDescription;
class NSError;
class NSFetchRequest;
class NSMutableSet;
class HBEntityDescription;  // NSManagedObjectModel(HBExtensions)
class NSSet;
class NSURL;

namespace objectgraph {
class ModelFreezer;
class ModelLayout;
}  // namespace objectgraph

// Two states. Editable: made by init, read from a file or built by objectgraph::ModelBuilder;
// every part may be set, from one thread. Frozen: when a coordinator is made with it
// (objectgraph::ModelFreezer::freeze), the checks pass, slot indexes, on-disk layout and
// version hashes are computed, then isEditable turns false with a key-value notification of
// "isEditable" on the freezing thread; from then on every setter of the model and its parts
// raises NSInternalInconsistencyException and any thread may read it.
// The model holds its entities and templates strongly.
class NSManagedObjectModel : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSManagedObjectModel, NSObject)
public:
  Ref<NSManagedObjectModel> init();
  // A model file (a file URL): nil for another URL or a missing, unreadable or refused file,
  // logging why (objectgraph::ModelReader hands the reason out).
  Ref<NSManagedObjectModel> initWithContentsOfURL(const Ref<NSURL>& url);
  Ref<NSManagedObjectModel> initWithContentsOfFile(const QString& path);  // the same by path

  // Entities in the order they were given. Setting raises NSInvalidArgumentException for an
  // entity that belongs to another model; entities are named uniquely in a valid model.
  Ref<NSArray> entities() const;
  void setEntities(const Ref<NSArray>& entities);
  Ref<NSDictionary> entitiesByName() const;
  Ref<NSEntityDescription> entityNamed(const QString& name) const;  // nil when absent

  // Stored requests by name. A template keeps its entity's name (resolved at execution), so
  // a rebuilt model may take the same request objects.
  Ref<NSDictionary> fetchRequestTemplatesByName() const;  // never nil
  Ref<NSFetchRequest> fetchRequestTemplateForName(const QString& name) const;  // nil when absent
  void setFetchRequestTemplateForName(const Ref<NSFetchRequest>& request, const QString& name);  // nil removes
  // A copy of the template whose predicate has each $NAME replaced by the variable's value;
  // nil for an unknown name. A variable without a value raises NSInvalidArgumentException.
  Ref<NSFetchRequest> fetchRequestFromTemplateWithNameSubstitutionVariables(const QString& name,
                                                                           const Ref<NSDictionary>& variables) const;

  // A set of strings ("V8"); never nil. Virtual: the HB model overrides both.
  virtual Ref<NSSet> versionIdentifiers() const;
  virtual void setVersionIdentifiers(const Ref<NSSet>& identifiers);
  Ref<NSDictionary> localizationDictionary() const;  // nil when none
  void setLocalizationDictionary(const Ref<NSDictionary>& dictionary);
  // The model's own name as read from its file (the model file's base name); QString() when none.
  QString name() const { return name_; }
  void setName(const QString& name);

  // Entity name → SHA-256 (NSData) of each entity; kept when the model freezes, computed on
  // each call before.
  Ref<NSDictionary> entityVersionHashesByName() const;
  // Hash sets of other writers (entity name → NSData) that open as ours: the compatibility
  // check accepts them and the next save stamps our hashes. Never nil.
  Ref<NSArray> acceptedForeignVersionHashSets() const;
  void setAcceptedForeignVersionHashSets(const Ref<NSArray>& hashSets);
  // Only the nil configuration is supported (any other answers false). Compares the entity
  // names and hash bytes under "NSStoreModelVersionHashes" with ours, then with each accepted
  // foreign set. A model not yet frozen computes its hashes for the question.
  bool isConfigurationCompatibleWithStoreMetadata(const QString& configuration,
                                                  const Ref<NSDictionary>& metadata) const;
  // The same question, telling whether an accepted foreign set matched.
  bool matchesForeignVersionHashesOfStoreMetadata(const Ref<NSDictionary>& metadata) const;

  // True until the model is frozen; observable ("isEditable").
  bool isEditable() const { return !isFrozen_.load(std::memory_order_acquire); }

  // An editable deep copy with the same entities, templates and identifiers.
  Id copyWithZone(void*) const override;
  QString description() const override;

  // MARK: NSManagedObjectModel(HBExtensions)
  // Bodies in HBFoundation/CoreData/NSManagedObjectModel-HBExtensions.cpp. The class of an
  // entity is the class named by its managedObjectClassName; an instance stands for its class.
  // The first entity whose class is exactly that class; nil when none.
  Ref<HBEntityDescription> entityForClass(const Id& classOrObject) const;
  // Every entity whose class is exactly that class (not its sub- or superclasses).
  Ref<NSSet> entitiesForClass(const Id& classOrObject) const;
  // The entities of those names, with the flag also all their subentities at every depth; a
  // name that names no entity adds nothing.
  Ref<NSSet> entitiesWithNamesIncludeSubentities(const Id& names, bool includeSubentities) const;
  static void addSubentitiesOfEntityToSet(const Ref<NSEntityDescription>& entity, const Ref<NSMutableSet>& set);

protected:
  NSManagedObjectModel();
  ~NSManagedObjectModel() override;
  void dealloc() override;
  // Raises NSInternalInconsistencyException once the model is frozen.
  void checkEditable() const;

private:
  friend class NSEntityDescription;
  friend class objectgraph::ModelFreezer;

  QString name_;
  std::vector<Ref<NSEntityDescription>> entities_;
  Ref<NSDictionary> templates_;  // name → NSFetchRequest; nil: none
  Ref<NSSet> versionIdentifiers_;
  Ref<NSDictionary> localizationDictionary_;
  Ref<NSArray> acceptedForeignVersionHashSets_;
  std::atomic<bool> isFrozen_{false};
  std::mutex freezeMutex_;  // one freezing at a time; two coordinators may be made at once
  // Computed when the model freezes.
  Ref<NSDictionary> entitiesByName_;
  Ref<NSDictionary> versionHashes_;
  std::unique_ptr<objectgraph::ModelLayout> layout_;
};
