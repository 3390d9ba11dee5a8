// HBUnitPositionValueType: the value type of where a unit or currency symbol stands next to an
// amount.
#pragma once

#include "HBFoundation/ValueTypes/HBEnumValueType.h"

// Values are the numbers 0 "afterAmount", 1 "beforeAmount", 2 "afterAmountWithSpace" and 3
// "beforeAmountWithSpace" (HBLocality.currencySymbolPosition), offered as a closed list and
// translated under "valueType.unitPosition.". Shown as sample texts of the context's currency
// symbol ("1€", "€ 1"); the form for import and export uses the names. Immutable; any thread.
class HBUnitPositionValueType : public HBEnumValueType {
  HB_OBJECT(HBUnitPositionValueType, HBEnumValueType)
public:
  // HBPresetValuesModeExclusive, also when no values are asked for.
  HBPresetValuesMode presetValuesModeForContextObjectOptionsValues(const ProtoRef<HBValueTypeContext>& context,
                                                                   const Id& object, const Ref<NSDictionary>& options,
                                                                   Ref<HBValueGroup>* values) override;
  Ref<NSArray> unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>& context) override;
  QString localizationKeyPrefixForContext(const ProtoRef<HBValueTypeContext>& context) override;  // "valueType.unitPosition."
  // For import and export the enumeration formatter; otherwise an HBUnitPositionFormatter whose
  // unit is the currency symbol of the context's locality (the locale's own when the locality
  // names none; none without a locality).
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& object,
                                                                 const QString& keyPath) override;
  // (class, a copy of the options or NSNull).
  Id formatterCacheKeyForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                     const Ref<NSDictionary>& options, const Id& object,
                                                     const QString& keyPath) override;
  bool formatterCacheKeyDependsOnOptionsOnly() override;  // YES

protected:
  HBUnitPositionValueType() = default;
};
