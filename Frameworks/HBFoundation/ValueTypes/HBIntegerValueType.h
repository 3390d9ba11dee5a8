// HBIntegerValueType: the value type of whole numbers.
#pragma once

#include "HBFoundation/ValueTypes/HBDoubleValueType.h"

// The floating-point recipe without fraction digits, and no format options of its own.
// Immutable; any thread.
class HBIntegerValueType : public HBDoubleValueType {
  HB_OBJECT(HBIntegerValueType, HBDoubleValueType)
public:
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& object,
                                                                 const QString& keyPath) override;
  Ref<NSArray> formatOptionKeysForOptions(const Ref<NSDictionary>& options) override;  // empty
  // From the floating-point family the number's integer part (cut towards zero), nil staying
  // nil; otherwise the base.
  bool valueContextObjectFromValueWithTypeContextObjectError(Id* value, const ProtoRef<HBValueTypeContext>& context,
                                                             const Id& object, const Id& sourceValue,
                                                             const Ref<HBValueType>& sourceType,
                                                             const ProtoRef<HBValueTypeContext>& sourceContext,
                                                             const Id& sourceObject, Ref<NSError>* error) override;
  Ref<NSArray> typicalValuesInContext(const ProtoRef<HBValueTypeContext>& context) override;  // (1000)

protected:
  HBIntegerValueType() = default;
};
