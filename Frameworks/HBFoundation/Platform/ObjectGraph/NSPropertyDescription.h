// NSPropertyDescription: what attributes and relationships of an entity have in common.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class NSArray;
class NSDictionary;
class NSEntityDescription;

namespace objectgraph {
class ModelFreezer;
}

// A property of one entity (its own, declared there; sub-entities inherit it). Settable
// while its model is editable; once the model is frozen (a coordinator was made with it)
// every setter raises NSInternalInconsistencyException and the description is immutable,
// so any thread may read it. An entity holds its properties strongly; the property holds
// its entity without ownership.
class NSPropertyDescription : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSPropertyDescription, NSObject)
public:
  Ref<NSPropertyDescription> init();

  QString name() const { return name_; }
  void setName(const QString& name);
  // The declaring entity; nil before the property is added to one.
  Ref<NSEntityDescription> entity() const;

  bool isOptional() const { return isOptional_; }  // true by default
  void setOptional(bool optional);
  bool isTransient() const { return isTransient_; }  // transient: kept in memory only
  void setTransient(bool transient);
  // Indexed attributes get Z<ROOT>_Z<ATTR>_INDEX.
  bool isIndexed() const { return isIndexed_; }
  void setIndexed(bool indexed);
  bool isIndexedBySpotlight() const { return isIndexedBySpotlight_; }  // kept, never used
  void setIndexedBySpotlight(bool indexed);

  Ref<NSDictionary> userInfo() const;  // nil when none
  void setUserInfo(const Ref<NSDictionary>& userInfo);
  QString versionHashModifier() const { return versionHashModifier_; }
  void setVersionHashModifier(const QString& modifier);
  QString renamingIdentifier() const { return renamingIdentifier_; }
  void setRenamingIdentifier(const QString& identifier);

  // NSPredicates the value must satisfy at save, each with its warning (an NSNumber error
  // code of 1610…1680, or a text); both arrays have the same length. Empty by default.
  Ref<NSArray> validationPredicates() const;
  Ref<NSArray> validationWarnings() const;
  // Raises NSInvalidArgumentException when the counts differ.
  void setValidationPredicatesWithValidationWarnings(const Ref<NSArray>& predicates, const Ref<NSArray>& warnings);

  // SHA-256 of the hashed fields (name, attribute type or destination, to-many, optional,
  // hash modifier); kept when the model freezes, computed on each call before.
  QByteArray versionHash() const;

  // The index of this property's value slot in every object of its entity and of the
  // sub-entities (inherited properties come first, so an index holds down the tree);
  // -1 until the model is frozen.
  int64_t slotIndex() const { return slotIndex_; }

  // An unattached copy with the same settings (no entity, no hash, no slot).
  Id copyWithZone(void*) const override;
  QString description() const override;

protected:
  NSPropertyDescription();  // out of line: the fields' classes are only declared here
  ~NSPropertyDescription() override;
  // Raises NSInternalInconsistencyException when the property belongs to a frozen model.
  void checkEditable() const;
  // Copies the shared settings into a new description of the subclass.
  void copySettingsTo(NSPropertyDescription* copy) const;

private:
  friend class NSEntityDescription;
  friend class objectgraph::ModelFreezer;

  QString name_;
  NSEntityDescription* entity_ = nullptr;  // held without ownership: the entity holds this
  bool isOptional_ = true;
  bool isTransient_ = false;
  bool isIndexed_ = false;
  bool isIndexedBySpotlight_ = false;
  Ref<NSDictionary> userInfo_;
  QString versionHashModifier_;
  QString renamingIdentifier_;
  Ref<NSArray> validationPredicates_;  // nil: none
  Ref<NSArray> validationWarnings_;
  QByteArray versionHash_;
  int64_t slotIndex_ = -1;
};
