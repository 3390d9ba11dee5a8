// HBDurationUnitValueType: the value type of duration units, named "second" … "year".
#pragma once

#include "HBFoundation/ValueTypes/HBEnumValueType.h"

// Values are the numbers of HBDurationUnit, offered as a closed list in ascending order: 1 to
// 8, or 0 ("none") to 8 with includesNoUnit. The unlocalised names are the singular ones
// ("day"), or the plural ones ("days") with usesPluralForm; other parts of the system (tier
// settings, the default duration unit, importers and the XML form of durations) read and
// write units by these names. Shown with a capital first letter except for import and export.
// The shared instance has both flags off. Immutable; any thread.
class HBDurationUnitValueType : public HBEnumValueType {
  HB_OBJECT(HBDurationUnitValueType, HBEnumValueType)
public:
  Ref<HBDurationUnitValueType> init() { return initWithUsesPluralFormIncludesNoUnit(false, false); }
  // No fallback key path, cumulation mode, presets block or compare block.
  Ref<HBDurationUnitValueType> initWithUsesPluralFormIncludesNoUnit(bool usesPluralForm, bool includesNoUnit);

  bool usesPluralForm() const { return usesPluralForm_; }
  bool includesNoUnit() const { return includesNoUnit_; }

  // HBPresetValuesModeExclusive, also when no values are asked for.
  HBPresetValuesMode presetValuesModeForContextObjectOptionsValues(const ProtoRef<HBValueTypeContext>& context,
                                                                   const Id& object, const Ref<NSDictionary>& options,
                                                                   Ref<HBValueGroup>* values) override;
  Ref<NSArray> unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>& context) override;
  QString localizationKeyPrefixForContext(const ProtoRef<HBValueTypeContext>& context) override;  // "valueType.durationUnit."
  // The enumeration formatter; outside the non-localised language it capitalises its names
  // unless the form is for import and export.
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& object,
                                                                 const QString& keyPath) override;
  // (class, a copy of the options or NSNull, usesPluralForm, includesNoUnit).
  Id formatterCacheKeyForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                     const Ref<NSDictionary>& options, const Id& object,
                                                     const QString& keyPath) override;
  bool formatterCacheKeyDependsOnOptionsOnly() override;  // YES

protected:
  HBDurationUnitValueType() = default;

private:
  bool usesPluralForm_ = false;
  bool includesNoUnit_ = false;
};
