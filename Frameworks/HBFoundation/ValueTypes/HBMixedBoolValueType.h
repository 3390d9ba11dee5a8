// HBMixedBoolValueType: yes/no values that also know a mixed state, the number -1.
#pragma once

#include "HBFoundation/ValueTypes/HBBoolValueType.h"

// As its base, with the mixed state allowed in the formatter and kept by conversion.
// Immutable; any thread.
class HBMixedBoolValueType : public HBBoolValueType {
  HB_OBJECT(HBMixedBoolValueType, HBBoolValueType)
public:
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& object,
                                                                 const QString& keyPath) override;
  // From a type whose values are numbers, a value whose integer value is -1 stays -1;
  // otherwise as the base.
  bool valueContextObjectFromValueWithTypeContextObjectError(Id* value, const ProtoRef<HBValueTypeContext>& context,
                                                             const Id& object, const Id& sourceValue,
                                                             const Ref<HBValueType>& sourceType,
                                                             const ProtoRef<HBValueTypeContext>& sourceContext,
                                                             const Id& sourceObject, Ref<NSError>* error) override;

protected:
  HBMixedBoolValueType() = default;
};
