// HBPropertyDefinition: one property of an entity as the managed object layer uses it at run
// time: name, kind, the selectors of the naming rules, value type and per-property indexes.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/Ref.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <mutex>

class HBClassProperty;
class HBEntityDescription;
class HBPersistentRelationshipDefinition;
class HBValueType;
class NSClass;
class NSDictionary;

// Made and set up by its entity while the model is prepared (HBEntityDescription::
// createProperties), then read from any thread. Everything the naming rules give is settled
// at set-up; only the value type (once, under a lock), the two optional override selectors
// (published atomically), the user info and the cross-store links are filled later.
// The entity holds its definitions strongly; a definition reaches its entity weakly (derived,
// standard) or through its property description (persistent).
//
// Naming rules, for a property fooBar (selectors built by HBSelectorByExtendingKey and asked
// of the entity's managed object class): setter setFooBar:, primitive getter primitiveFooBar,
// primitive setter setPrimitiveFooBar:, constant marker fooBarIsConstant (class),
// presentationModeForFooBarDescription: and mayChangeFooBarError: (instances, only when the
// property can be set), fooBarValueType (instances, else class), fooBarValueType: (class).
// Class-level markers count when registered with HB_MARKER as well as with HB_CLASS_METHOD.
class HBPropertyDefinition : public NSObject {
  HB_OBJECT(HBPropertyDefinition, NSObject)
public:
  // Fills the fields the naming rules give; called once by every initialiser after its own
  // fields are stored. Subclasses extend it and call the base first.
  virtual void setup();

  virtual QString name() const { return name_; }
  SEL getterSelector() const { return getterSelector_; }
  // The base builds set<Name>: on each call; persistent definitions answer the one stored
  // at set-up.
  virtual SEL setterSelector() const;
  // Index among all definitions of the entity; equal for a name in every subentity.
  int16_t propertyIndex() const { return propertyIndex_; }
  void setPropertyIndex(int16_t index) { propertyIndex_ = index; }
  bool isConstant() const { return isConstant_; }
  bool isDerived() const { return isDerived_; }
  virtual bool canBeSet() const { return false; }
  virtual bool isPersistent() const { return false; }
  virtual bool isRelationship() { return false; }  // derived: its value type is a relationship's
  virtual bool isPersistentAttribute() const { return false; }
  virtual bool isPersistentRelationship() const { return false; }
  virtual Ref<HBEntityDescription> entity() const;  // nil in the base
  // The managed object class of the entity, which the naming rules ask; nullptr when unknown.
  NSClass* managedObjectClass() const;

  // Optional per-property overrides, looked up on first request; nullptr when absent.
  SEL presentationModeSelector();
  SEL mayChangeSelector();
  bool hasMayChangeOverride() { return mayChangeSelector() != nullptr; }

  // Both resolve the value type first (once per definition, also when none is found).
  Ref<HBValueType> valueType();
  SEL instancesValueTypeSelector();  // set when each object supplies its own value type
  // The class named by the declared property's type ("T@\"NSString\""), else NSObject.
  NSClass* valueClass();
  // The property's settings from the entity's userInfoByPropertyName; nil when none.
  Ref<NSDictionary> userInfo();

  // Localised texts of the managed object class for a language; QString() when none.
  QString localizedNameForLocalization(const QString& language);
  QString localizedShortNameForLocalization(const QString& language);
  QString localizedDescriptionForLocalization(const QString& language);

  // The shared class property of the managed object class and the name.
  Ref<HBClassProperty> classProperty();

  // Set only on a record property of a cross-store relationship: the relationship it records.
  Ref<HBPersistentRelationshipDefinition> crossStoreRelationshipProperty() const;
  void setCrossStoreRelationshipProperty(const Ref<HBPersistentRelationshipDefinition>& relationship);

  QString description() const override;  // "<Class: 0x…> for name"

  // The selector that records "looked up, none found" in the atomic override slots.
  static SEL noSelectorMarkerSelector();

protected:
  HBPropertyDefinition();  // out of line, like the destructor
  ~HBPropertyDefinition() override;  // out of line: the fields' classes are only declared here
  // Hook called last by setup; derived and standard definitions decide canBeSet here.
  virtual void setupCanBeSet() {}
  // The value type found by the naming rules; subclasses add their fallbacks.
  virtual Ref<HBValueType> createValueType();
  // Class-level question of the naming rules: a class method, or a marker (HB_MARKER).
  bool classAnswers(SEL selector) const;
  bool instancesAnswer(SEL selector) const;

  // Stored by the initialisers of derived and standard definitions.
  QString name_;
  bool isDerived_ = false;

private:
  SEL lookUpOverride(std::atomic<SEL>& slot, const char* prefix, const char* suffix);
  void resolveValueTypeLocked();

  SEL getterSelector_ = nullptr;
  int16_t propertyIndex_ = 0;
  bool isConstant_ = false;
  SEL instancesValueTypeSelector_ = nullptr;
  std::atomic<SEL> presentationModeSelector_{nullptr};  // nullptr: not looked up yet
  std::atomic<SEL> mayChangeSelector_{nullptr};
  Ref<HBValueType> valueType_;
  std::mutex valueTypeLock_;  // guards valueType_, instancesValueTypeSelector_, isValueTypeValid_
  bool isValueTypeValid_ = false;
  AtomicRef<NSDictionary> userInfo_;
  bool isUserInfoLoaded_ = false;  // under valueTypeLock_ as well
  AtomicRef<HBPersistentRelationshipDefinition> crossStoreRelationshipProperty_;
};
