// HBLanguageValueType: the value type of the application's languages, by language code.
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

// Values are strings, language codes of the application's localisations ("de"), offered in
// the bundle's order as a closed list. Shown by the code's display name with a capital first
// letter ("Deutsch" in German) in the locale of the context's locality, without a context in
// the user's first preferred localisation; a display name typed in any case reads back as its
// code, any other text fails. For import and export the code itself, which always reads
// back; the empty text is no value. Formatters are made anew for every request. Immutable;
// any thread.
class HBLanguageValueType : public HBValueType {
  HB_OBJECT(HBLanguageValueType, HBValueType)
public:
  // The localisations of the application's main bundle.
  static Ref<NSArray> localizations();

  NSClass* valueClass() override;  // NSString
  // HBPresetValuesModeExclusive, also when no values are asked for.
  HBPresetValuesMode presetValuesModeForContextObjectOptionsValues(const ProtoRef<HBValueTypeContext>& context,
                                                                   const Id& object, const Ref<NSDictionary>& options,
                                                                   Ref<HBValueGroup>* values) override;
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>& context,
                                                                 const Ref<NSDictionary>& options, const Id& object,
                                                                 const QString& keyPath) override;

protected:
  HBLanguageValueType() = default;
  // The languages offered and read back: localizations(). Tests answer a list of their own,
  // since the test program's bundle has none.
  virtual Ref<NSArray> offeredLocalizations();
};
