// HBClassProperty: one property of one class, shared process-wide per (class, name).
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/NSSelector.h"

#include <QString>

#include <mutex>

class HBValueType;
class NSClass;

// Immutable but for the value type, asked of the class once on first request (kept also when
// the class has none) under the property's own lock, so any thread may use it. One registry,
// on a serial queue, serves this class and its subclasses (style properties): a pair made by
// one class is found by every other.
class HBClassProperty : public NSObject, virtual public NSCopying {
  HB_OBJECT(HBClassProperty, NSObject)
public:
  struct ClassMethods : NSObject::ClassMethods {
    // The registered property of the pair; when there is none and `create` is set, a new
    // instance of the receiving class (initWithObjectClassName), registered; else nil.
    Ref<HBClassProperty> classPropertyWithObjectClassNameCreateIfNone(NSClass* objectClass, const QString& name,
                                                                      bool create);
    Ref<HBClassProperty> classPropertyWithObjectClassName(NSClass* objectClass, const QString& name) {
      return classPropertyWithObjectClassNameCreateIfNone(objectClass, name, true);
    }
    // The same for the class of that name; nil when no class has the name.
    Ref<HBClassProperty> classPropertyWithObjectClassNameName(const QString& className, const QString& name);
  };

  // The value type is not asked yet.
  Ref<HBClassProperty> initWithObjectClassName(NSClass* objectClass, const QString& name);

  NSClass* objectClass() const { return objectClass_; }
  QString objectClassName() const { return objectClassName_; }
  QString name() const { return name_; }
  SEL getterSelector() const { return getterSelector_; }  // named like the key
  SEL setterSelector() const { return setterSelector_; }  // "set" + Key + ":"
  // The class's value type of the key (its class-level valueTypeForKey), asked once.
  Ref<HBValueType> valueType();
  // The text of "<Class>.property.<name>" in the class's default localizer for the language.
  QString localizedNameForLanguage(const QString& language);

  bool isEqual(const NSObject* other) const override;  // same class and equal name
  uint64_t hash() const override;
  QString description() const override;  // "<HBClassProperty: 0x…>: objectClass: Task name: title"
  Id copyWithZone(void*) const override { return Id(const_cast<HBClassProperty*>(this)); }

protected:
  HBClassProperty() = default;

private:
  NSClass* objectClass_ = nullptr;  // class objects live for the process
  QString objectClassName_;
  QString name_;
  SEL getterSelector_{};
  SEL setterSelector_{};
  std::mutex valueTypeLock_;   // guards the two fields below
  bool isValueTypeValid_ = false;
  Ref<HBValueType> valueType_;
};
