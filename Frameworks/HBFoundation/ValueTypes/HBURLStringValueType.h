// HBURLStringValueType: the value type of web addresses kept as strings.
#pragma once

#include "HBFoundation/ValueTypes/HBStringValueType.h"

// As its base, except for the typical value, one web address. Immutable; any thread.
class HBURLStringValueType : public HBStringValueType {
  HB_OBJECT(HBURLStringValueType, HBStringValueType)
public:
  Ref<NSArray> typicalValuesInContext(const ProtoRef<HBValueTypeContext>& context) override;

protected:
  HBURLStringValueType() = default;
};
