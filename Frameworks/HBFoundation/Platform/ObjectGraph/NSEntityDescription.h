// NSEntityDescription: one kind of managed object: its name, class, properties and place in
// an entity tree.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class NSArray;
class NSAttributeDescription;
class NSDictionary;
class NSFetchIndexDescription;
class NSManagedObject;
class NSManagedObjectContext;
class NSManagedObjectModel;
class NSPropertyDescription;
class NSRelationshipDescription;

namespace objectgraph {
class ModelFreezer;
}

// Settable while its model is editable; frozen with the model (setters then raise
// NSInternalInconsistencyException) and from then on immutable, readable from any thread.
// The model holds its entities strongly; an entity holds its properties, indexes and
// sub-entities strongly and its superentity and model without ownership. The HB layer
// derives HBEntityDescription and rebuilds read models into it before freezing.
class NSEntityDescription : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSEntityDescription, NSObject)
public:
  Ref<NSEntityDescription> init();

  QString name() const { return name_; }
  void setName(const QString& name);
  // The class of the entity's objects, resolved through NSClassFromString by the context;
  // "NSManagedObject" by default, and an unknown name means NSManagedObject too.
  QString managedObjectClassName() const { return managedObjectClassName_; }
  void setManagedObjectClassName(const QString& className);
  bool isAbstract() const { return isAbstract_; }
  void setAbstract(bool abstract);

  Ref<NSEntityDescription> superentity() const;  // nil for a root
  // Never nil. Setting makes each entity's superentity this one (and clears it for the
  // sub-entities no longer listed).
  Ref<NSArray> subentities() const;
  void setSubentities(const Ref<NSArray>& subentities);
  Ref<NSDictionary> subentitiesByName() const;
  Ref<NSManagedObjectModel> managedObjectModel() const;  // nil before the entity is in a model
  // The topmost superentity; the receiver for a root.
  NSEntityDescription* rootEntity() const;
  // The receiver or one of its superentities is `entity`.
  bool isKindOfEntity(const Ref<NSEntityDescription>& entity) const;

  // Own properties in declared order (NSAttributeDescription, NSRelationshipDescription).
  // Setting raises NSInvalidArgumentException for a property that belongs to another entity.
  Ref<NSArray> properties() const;
  void setProperties(const Ref<NSArray>& properties);
  // Own and inherited properties by name.
  Ref<NSDictionary> propertiesByName() const;
  Ref<NSDictionary> attributesByName() const;
  Ref<NSDictionary> relationshipsByName() const;
  // Own or inherited; nil when absent.
  Ref<NSPropertyDescription> propertyNamed(const QString& name) const;
  Ref<NSRelationshipDescription> relationshipNamed(const QString& name) const;
  Ref<NSAttributeDescription> attributeNamed(const QString& name) const;
  // Own and inherited relationships to `entity` (or to one of its superentities).
  Ref<NSArray> relationshipsWithDestinationEntity(const Ref<NSEntityDescription>& entity) const;

  // Own and inherited properties in slot order (inherited first): the value slots of every
  // object of this entity. Empty until the model is frozen; raw pointers the entity owns.
  const std::vector<NSPropertyDescription*>& slotProperties() const { return slotProperties_; }

  Ref<NSDictionary> userInfo() const;  // nil when none
  void setUserInfo(const Ref<NSDictionary>& userInfo);
  // SHA-256 of the entity's hashed fields and its own and inherited non-transient
  // properties'; kept when the model freezes, computed on each call before.
  QByteArray versionHash() const;
  QString versionHashModifier() const { return versionHashModifier_; }
  void setVersionHashModifier(const QString& modifier);
  QString renamingIdentifier() const { return renamingIdentifier_; }
  void setRenamingIdentifier(const QString& identifier);
  // NSFetchIndexDescriptions; never nil.
  Ref<NSArray> indexes() const;
  void setIndexes(const Ref<NSArray>& indexes);

  // An unattached deep copy: properties and indexes copied; no model, superentity,
  // sub-entities, hash or slots; relationships keep their destination and inverse.
  Id copyWithZone(void*) const override;
  QString description() const override;  // "(<NSEntityDescription: …>) name Commit"

  // Class-level operations over a context's model (defined with the context): nil for an
  // unknown name; insertion raises NSInternalInconsistencyException for one.
  static Ref<NSEntityDescription> entityForNameInManagedObjectContext(const QString& name,
                                                                      const Ref<NSManagedObjectContext>& context);
  static Ref<NSManagedObject> insertNewObjectForEntityForNameInManagedObjectContext(
      const QString& name, const Ref<NSManagedObjectContext>& context);

protected:
  NSEntityDescription();  // out of line: the fields' classes are only declared here
  ~NSEntityDescription() override;
  // Raises NSInternalInconsistencyException when the entity belongs to a frozen model.
  void checkEditable() const;

private:
  friend class NSFetchIndexDescription;
  friend class NSManagedObjectModel;
  friend class NSPropertyDescription;
  friend class objectgraph::ModelFreezer;

  QString name_;
  QString managedObjectClassName_ = QStringLiteral("NSManagedObject");
  bool isAbstract_ = false;
  NSEntityDescription* superentity_ = nullptr;  // held without ownership: it holds this
  std::vector<Ref<NSEntityDescription>> subentities_;
  NSManagedObjectModel* model_ = nullptr;  // held without ownership: the model holds this
  std::vector<Ref<NSPropertyDescription>> properties_;
  Ref<NSDictionary> userInfo_;
  QString versionHashModifier_;
  QString renamingIdentifier_;
  std::vector<Ref<NSFetchIndexDescription>> indexes_;
  // Computed when the model freezes.
  QByteArray versionHash_;
  std::vector<NSPropertyDescription*> slotProperties_;
  Ref<NSDictionary> propertiesByName_, attributesByName_, relationshipsByName_;
};
