// HBLocaleValueType: locale presets sorted by name, and the two forms of the locale formatter.
#include "HBFoundation/ValueTypes/HBLocaleValueType.h"

#include "HBFoundation/ValueTypes/HBBlockFormatter.h"
#include "HBFoundation/ValueTypes/HBLocaleValueType-Internal.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString-Comparison.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <algorithm>
#include <utility>
#include <vector>

HB_IMPLEMENT_CLASS(HBLocaleValueType, HBValueType) {}

// MARK: Shared display locales

Ref<NSLocale> HB::LocaleNames::localeOfContextLanguage(const ProtoRef<HBValueTypeContext>& context) {
  const Ref<HBLocality> locality = context ? context->locality() : nullptr;
  if (!locality) return nullptr;
  const QString language = locality->language();
  return NSLocale::localeWithLocaleIdentifier(language == HBLanguageNonLocalized.string() ? u"en"_qs : language);
}

Ref<NSLocale> HB::LocaleNames::localeOfContext(const ProtoRef<HBValueTypeContext>& context) {
  const Ref<HBLocality> locality = context ? context->locality() : nullptr;
  return locality ? NSLocale::localeWithLocaleIdentifier(locality->localeIdentifier()) : nullptr;
}

Ref<NSLocale> HB::LocaleNames::userPreferredLocale() {
  const Ref<NSArray> preferred = NSBundle::preferredLocalizationsFromArray(NSLocale::preferredLanguages());
  if (!preferred->count()) return NSLocale::currentLocale();
  return NSLocale::localeWithLocaleIdentifier(Boxing<QString>::unbox(preferred->firstObject()));
}

QString HB::LocaleNames::codeOf(const Id& value) {
  const Ref<NSString> code = value.as<NSString>();
  return code ? code->string() : QString();
}

Ref<HBBlockFormatter> HB::LocaleNames::codeFormatterForImportExport() {
  const Ref<HBBlockFormatter> formatter = HBBlockFormatter::alloc()->init();
  formatter->setToStringBlock([](HBBlockFormatter*, const Id& value) { return codeOf(value); });
  formatter->setToObjectValueBlock([](HBBlockFormatter*, Id* value, const QString& string, QString*) {
    // The empty text is what no value writes, so it reads back as no value.
    if (value) *value = string.isEmpty() ? Id() : Id(string);
    return true;
  });
  return formatter;
}

// MARK: HBLocaleValueType

namespace {

Ref<NSLocale> displayLocale(const ProtoRef<HBValueTypeContext>& context) {
  const Ref<NSLocale> locale = HB::LocaleNames::localeOfContextLanguage(context);
  return locale ? locale : HB::LocaleNames::userPreferredLocale();
}

}  // namespace

NSClass* HBLocaleValueType::valueClass() { return NSLocale::classObject(); }

HBPresetValuesMode HBLocaleValueType::presetValuesModeForContextObjectOptionsValues(
    const ProtoRef<HBValueTypeContext>& context, const Id&, const Ref<NSDictionary>&, Ref<HBValueGroup>* values) {
  if (!values) return HBPresetValuesModeExclusive;
  const Ref<NSLocale> names = displayLocale(context);
  std::vector<std::pair<QString, Id>> named;
  const Ref<NSArray> identifiers = NSLocale::availableLocaleIdentifiers();
  named.reserve(identifiers->count());
  for (const Id& identifier : *identifiers) {
    const QString text = Boxing<QString>::unbox(identifier);
    named.emplace_back(names->localizedStringForLocaleIdentifier(text), NSLocale::localeWithLocaleIdentifier(text));
  }
  std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
    return NS::caseInsensitiveCompare(a.first, b.first) == NSOrderedAscending;
  });
  std::vector<Id> locales;
  locales.reserve(named.size());
  for (auto& [name, locale] : named) locales.push_back(std::move(locale));
  *values = HBValueGroup::groupWithValues(NSArray::arrayWithVector(std::move(locales)));
  return HBPresetValuesModeExclusive;
}

Ref<NSFormatter> HBLocaleValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>& context, const Ref<NSDictionary>& options, const Id&, const QString&) {
  const Ref<HBBlockFormatter> formatter = HBBlockFormatter::alloc()->init();
  if (isForImportExport(options)) {
    formatter->setToStringBlock([](HBBlockFormatter*, const Id& value) {
      const Ref<NSLocale> locale = value.as<NSLocale>();
      return locale ? locale->localeIdentifier() : QString();
    });
    formatter->setToObjectValueBlock([](HBBlockFormatter*, Id* value, const QString& string, QString*) {
      // The empty text is what no value writes, so it reads back as no value.
      if (value) *value = string.isEmpty() ? Id() : Id(NSLocale::localeWithLocaleIdentifier(string));
      return true;
    });
    return formatter;
  }
  const Ref<NSLocale> names = displayLocale(context);
  formatter->setToStringBlock([names](HBBlockFormatter*, const Id& value) {
    const Ref<NSLocale> locale = value.as<NSLocale>();
    return locale ? names->localizedStringForLocaleIdentifier(locale->localeIdentifier()) : QString();
  });
  // A display name can stand for several identifiers, so locales are chosen, never typed.
  formatter->setToObjectValueBlock([](HBBlockFormatter*, Id*, const QString&, QString*) { return false; });
  return formatter;
}
