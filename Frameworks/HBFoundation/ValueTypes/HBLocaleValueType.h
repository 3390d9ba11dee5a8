// HBLocaleValueType: the value type of locales, shown by their names and stored by identifier.
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

// Values are NSLocale objects. Offers every locale the platform knows as a closed list,
// sorted by display name in the context's language, ignoring case. Shown by the display name
// of the identifier in that language ("German (Germany)"); such texts do not read back, so
// the value is chosen among the presets. For import and export the identifier ("de_DE"),
// which always reads back; the empty text is no value. Formatters are made anew for every
// request. Immutable; any thread.
class HBLocaleValueType : public HBValueType {
  HB_OBJECT(HBLocaleValueType, HBValueType)
public:
  NSClass* valueClass() override;  // NSLocale
  // HBPresetValuesModeExclusive, also when no values are asked for.
  HBPresetValuesMode presetValuesModeForContextObjectOptionsValues(const ProtoRef<HBValueTypeContext>& context,
                                                                   const Id& object, const Ref<NSDictionary>& options,
                                                                   Ref<HBValueGroup>* values) override;
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& object,
                                                                 const QString& keyPath) override;

protected:
  HBLocaleValueType() = default;
};
