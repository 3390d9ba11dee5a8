// HBZerosValueType: the choices of the format option "zeros".
#pragma once

#include "HBFoundation/ValueTypes/HBEnumValueType.h"

// The one value is the string "hide", its own unlocalised name; no value
// is "show". Offered as a closed list with no value as one more choice (modes 2 and 4), also when
// no values are asked for. Immutable; any thread.
class HBZerosValueType : public HBEnumValueType {
  HB_OBJECT(HBZerosValueType, HBEnumValueType)
public:
  HBPresetValuesMode presetValuesModeForContextObjectOptionsValues(const ProtoRef<HBValueTypeContext>& context,
                                                                   const Id& object, const Ref<NSDictionary>& options,
                                                                   Ref<HBValueGroup>* values) override;
  // The deep values of the presets: the values themselves.
  Ref<NSArray> unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>& context) override;
  QString unlocalizedNilValueNameForContextOptions(const ProtoRef<HBValueTypeContext>& context,
                                                   const Ref<NSDictionary>& options) override;  // "show"
  QString localizationKeyPrefixForContext(const ProtoRef<HBValueTypeContext>& context) override;  // "valueType.double.formatOption.zeros."

protected:
  HBZerosValueType() = default;
};
