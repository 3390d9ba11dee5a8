// HBClassProperty: one property of one class, shared process-wide per (class, name).
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

class NSClass;

// Immutable; any thread. classPropertyWithObjectClassName keeps every instance it makes for
// the process (one table, on a serial queue), so two requests for a pair get the same object.
class HBClassProperty : public NSObject {
  HB_OBJECT(HBClassProperty, NSObject)
public:
  struct ClassMethods : NSObject::ClassMethods {
    // The one class property of the pair, made with initWithObjectClassName of the receiving
    // class on first request.
    Ref<HBClassProperty> classPropertyWithObjectClassName(NSClass* objectClass, const QString& name);
  };

  Ref<HBClassProperty> initWithObjectClassName(NSClass* objectClass, const QString& name);

  NSClass* objectClass() const { return objectClass_; }
  QString name() const { return name_; }

  bool isEqual(const NSObject* other) const override;  // same class and equal name
  uint64_t hash() const override;
  QString description() const override;  // "Class.name"

protected:
  HBClassProperty() = default;

private:
  NSClass* objectClass_ = nullptr;  // class objects live for the process
  QString name_;
};
