// HBWeekDaysValueType: the value type of a set of week days, a number whose bits 0 to 6 are the days.
#pragma once

#include "HBFoundation/ValueTypes/HBEnumValueType.h"

// Bit i (value 2^i) stands for day i of HBWeekDayValueType (0 Sunday … 6 Saturday), so
// Sunday and Saturday together are 65. Shown as the day names joined by ", " (import and
// export: the unlocalised names joined by one space); read back leniently: pieces are
// trimmed and compared ignoring case, pieces that name no day are ignored, and reading never
// fails. Offers the presets block's values, if any, with HBPresetValuesModeMultiple added.
// Immutable; any thread.
class HBWeekDaysValueType : public HBEnumValueType {
  HB_OBJECT(HBWeekDaysValueType, HBEnumValueType)
public:
  // The base's mode (the presets block's answer, 0 without one) with HBPresetValuesModeMultiple.
  HBPresetValuesMode presetValuesModeForContextObjectOptionsValues(const ProtoRef<HBValueTypeContext>& context,
                                                                   const Id& object, const Ref<NSDictionary>& options,
                                                                   Ref<HBValueGroup>* values) override;
  // "sunday" … "saturday", the names of the week-day type: name i belongs to bit i.
  Ref<NSArray> unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>& context) override;
  QString localizationKeyPrefixForContext(const ProtoRef<HBValueTypeContext>& context) override;  // "valueType.weekDay."
  // A new block formatter each time (no cache key). Names are localised in the context's
  // language by the foundation framework's own strings (also for subclasses that live in
  // other bundles), unlocalised for import and export or in the non-localised language.
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& object,
                                                                 const QString& keyPath) override;

protected:
  HBWeekDaysValueType() = default;
};
