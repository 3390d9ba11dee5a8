// HBNumberOfDecimalsValueType: the choices of the format option "numberOfDecimals".
#pragma once

#include "HBFoundation/ValueTypes/HBEnumValueType.h"

// The values are the strings "0" to "8", in this order, and are their own unlocalised names; no value
// is "unlimited". Offered as a closed list with no value as one more choice (modes 2 and 4), also when
// no values are asked for. Immutable; any thread.
class HBNumberOfDecimalsValueType : public HBEnumValueType {
  HB_OBJECT(HBNumberOfDecimalsValueType, HBEnumValueType)
public:
  HBPresetValuesMode presetValuesModeForContextObjectOptionsValues(const ProtoRef<HBValueTypeContext>& context,
                                                                   const Id& object, const Ref<NSDictionary>& options,
                                                                   Ref<HBValueGroup>* values) override;
  // The deep values of the presets: the values themselves.
  Ref<NSArray> unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>& context) override;
  QString unlocalizedNilValueNameForContextOptions(const ProtoRef<HBValueTypeContext>& context,
                                                   const Ref<NSDictionary>& options) override;  // "unlimited"
  QString localizationKeyPrefixForContext(const ProtoRef<HBValueTypeContext>& context) override;  // "valueType.double.formatOption.numberOfDecimals."

protected:
  HBNumberOfDecimalsValueType() = default;
};
