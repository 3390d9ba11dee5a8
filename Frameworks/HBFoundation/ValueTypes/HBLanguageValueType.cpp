// HBLanguageValueType: the application's localisations as presets and their display names.
#include "HBFoundation/ValueTypes/HBLanguageValueType.h"

#include "HBFoundation/Extensions/NSString-HBExtensions.h"
#include "HBFoundation/ValueTypes/HBBlockFormatter.h"
#include "HBFoundation/ValueTypes/HBLocaleValueType-Internal.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSString-Comparison.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBLanguageValueType, HBValueType) {}

Ref<NSArray> HBLanguageValueType::localizations() { return NSBundle::mainBundle()->localizations(); }

Ref<NSArray> HBLanguageValueType::offeredLocalizations() { return localizations(); }

NSClass* HBLanguageValueType::valueClass() { return NSString::classObject(); }

HBPresetValuesMode HBLanguageValueType::presetValuesModeForContextObjectOptionsValues(
    const ProtoRef<HBValueTypeContext>&, const Id&, const Ref<NSDictionary>&, Ref<HBValueGroup>* values) {
  if (values) *values = HBValueGroup::groupWithValues(offeredLocalizations());
  return HBPresetValuesModeExclusive;
}

Ref<NSFormatter> HBLanguageValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>& context, const Ref<NSDictionary>& options, const Id&, const QString&) {
  if (isForImportExport(options)) return HB::LocaleNames::codeFormatterForImportExport();
  const Ref<HBBlockFormatter> formatter = HBBlockFormatter::alloc()->init();
  Ref<NSLocale> names = HB::LocaleNames::localeOfContext(context);
  if (!names) names = HB::LocaleNames::userPreferredLocale();
  formatter->setToStringBlock([names](HBBlockFormatter*, const Id& value) {
    const QString code = HB::LocaleNames::codeOf(value);
    if (code.isEmpty()) return QString();
    return HB::stringWithUppercaseFirstLetter(names->localizedStringForLanguageCode(code));
  });
  const Ref<NSArray> offered = offeredLocalizations();
  formatter->setToObjectValueBlock([names, offered](HBBlockFormatter*, Id* value, const QString& string, QString*) {
    for (const Id& localization : *offered) {
      const QString code = HB::LocaleNames::codeOf(localization);
      const QString name = names->localizedStringForLanguageCode(code);
      if (!name.isNull() && NS::caseInsensitiveCompare(name, string) == NSOrderedSame) {
        if (value) *value = localization;
        return true;
      }
    }
    return false;
  });
  return formatter;
}
