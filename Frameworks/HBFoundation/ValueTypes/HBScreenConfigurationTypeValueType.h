// HBScreenConfigurationTypeValueType: the value type of the kinds of device of screen
// configurations.
#pragma once

#include "HBFoundation/ValueTypes/HBEnumValueType.h"

// The numbers 0 to 4 (HBScreenConfigurationType) as a closed list, named "none", "mac",
// "iphone", "ipad" and "web". No key prefix of its own. Immutable; any thread.
class HBScreenConfigurationTypeValueType : public HBEnumValueType {
  HB_OBJECT(HBScreenConfigurationTypeValueType, HBEnumValueType)
public:
  // HBPresetValuesModeExclusive, also when no values are asked for.
  HBPresetValuesMode presetValuesModeForContextObjectOptionsValues(const ProtoRef<HBValueTypeContext>& context,
                                                                   const Id& object, const Ref<NSDictionary>& options,
                                                                   Ref<HBValueGroup>* values) override;
  Ref<NSArray> unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>& context) override;

protected:
  HBScreenConfigurationTypeValueType() = default;
};
