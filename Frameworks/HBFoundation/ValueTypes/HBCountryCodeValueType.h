// HBCountryCodeValueType: the value type of ISO 3166 country codes, shown by country name.
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

// Values are strings, two-letter country codes ("DE"). Offers every ISO country code as a
// closed list, sorted by the formatter's texts with the locale-aware order of the context's
// locale (the current locale without a context). Shown by the country's name in the language
// of the context's locality (the user's first preferred localisation without one); names do
// not read back, so codes are chosen among the presets. For import and export the code
// itself, which always reads back; the empty text is no value. Formatters are made anew for
// every request. Immutable; any thread.
class HBCountryCodeValueType : public HBValueType {
  HB_OBJECT(HBCountryCodeValueType, HBValueType)
public:
  NSClass* valueClass() override;  // NSString
  // HBPresetValuesModeExclusive, also when no values are asked for.
  HBPresetValuesMode presetValuesModeForContextObjectOptionsValues(const ProtoRef<HBValueTypeContext>& context,
                                                                   const Id& object, const Ref<NSDictionary>& options,
                                                                   Ref<HBValueGroup>* values) override;
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& object,
                                                                 const QString& keyPath) override;

protected:
  HBCountryCodeValueType() = default;
};
