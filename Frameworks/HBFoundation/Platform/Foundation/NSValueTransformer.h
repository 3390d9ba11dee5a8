// NSValueTransformer: turns values into other values (and back) for bindings and for stored
// attributes, with the process-wide registry of transformers by name.
#pragma once

#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

class NSArray;
class NSClass;

// The names of the transformers every process has.
HB_STRING_CONSTANT(NSNegateBooleanTransformerName, "NSNegateBoolean");
HB_STRING_CONSTANT(NSIsNilTransformerName, "NSIsNil");
HB_STRING_CONSTANT(NSIsNotNilTransformerName, "NSIsNotNil");
HB_STRING_CONSTANT(NSSecureUnarchiveFromDataTransformerName, "NSSecureUnarchiveFromData");

// The base answers every value unchanged in both directions. Transformers hold no state, so
// any thread may use a registered one; the registry takes a lock.
class NSValueTransformer : public NSObject {
  HB_OBJECT(NSValueTransformer, NSObject)
public:
  struct ClassMethods : NSObject::ClassMethods {
    virtual NSClass* transformedValueClass() const;    // the base: NSObject
    virtual bool allowsReverseTransformation() const;  // the base: true
  };

  // A nil transformer removes the name.
  static void setValueTransformerForName(const Ref<NSValueTransformer>& transformer, const QString& name);
  // The registered transformer; else, when the name is that of a transformer class, a new
  // instance of it, registered under the name; else nil.
  static Ref<NSValueTransformer> valueTransformerForName(const QString& name);
  static Ref<NSArray> valueTransformerNames();  // the registered names, sorted

  Ref<NSValueTransformer> init();

  virtual Id transformedValue(const Id& value);
  // Raises NSInternalInconsistencyException when the class allows no reverse transformation;
  // the base then answers transformedValue.
  virtual Id reverseTransformedValue(const Id& value);

  // The class-level answers of the receiver's class.
  NSClass* transformedValueClass() const;
  bool allowsReverseTransformation() const;

protected:
  NSValueTransformer() = default;
};
