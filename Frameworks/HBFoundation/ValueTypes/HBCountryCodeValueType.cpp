// HBCountryCodeValueType: country codes sorted by name, and the two forms of their formatter.
#include "HBFoundation/ValueTypes/HBCountryCodeValueType.h"

#include "HBFoundation/ValueTypes/HBBlockFormatter.h"
#include "HBFoundation/ValueTypes/HBLocaleValueType-Internal.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSString-Comparison.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <algorithm>
#include <utility>
#include <vector>

HB_IMPLEMENT_CLASS(HBCountryCodeValueType, HBValueType) {}

NSClass* HBCountryCodeValueType::valueClass() { return NSString::classObject(); }

HBPresetValuesMode HBCountryCodeValueType::presetValuesModeForContextObjectOptionsValues(
    const ProtoRef<HBValueTypeContext>& context, const Id& object, const Ref<NSDictionary>& options,
    Ref<HBValueGroup>* values) {
  if (!values) return HBPresetValuesModeExclusive;
  const Ref<NSFormatter> formatter = formatterForContextOptionsObjectKeyPath(context, options, object, QString());
  Ref<NSLocale> order = HB::LocaleNames::localeOfContext(context);
  if (!order) order = NSLocale::currentLocale();
  const QString orderIdentifier = order->localeIdentifier();
  const Ref<NSArray> allCodes = NSLocale::ISOCountryCodes();
  std::vector<std::pair<QString, Id>> named;
  named.reserve(allCodes->count());
  for (const Id& code : *allCodes) named.emplace_back(formatter->stringForObjectValue(code), code);
  std::stable_sort(named.begin(), named.end(), [&](const auto& a, const auto& b) {
    return NS::compareOptionsRangeLocale(a.first, b.first, NSStringCompareOptions(0), NSRange{0, uint64_t(a.first.size())},
                                         orderIdentifier) == NSOrderedAscending;
  });
  std::vector<Id> codes;
  codes.reserve(named.size());
  for (auto& [name, code] : named) codes.push_back(std::move(code));
  *values = HBValueGroup::groupWithValues(NSArray::arrayWithVector(std::move(codes)));
  return HBPresetValuesModeExclusive;
}

Ref<NSFormatter> HBCountryCodeValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>& context, const Ref<NSDictionary>& options, const Id&, const QString&) {
  if (isForImportExport(options)) return HB::LocaleNames::codeFormatterForImportExport();
  const Ref<HBBlockFormatter> formatter = HBBlockFormatter::alloc()->init();
  Ref<NSLocale> names = HB::LocaleNames::localeOfContextLanguage(context);
  if (!names) names = HB::LocaleNames::userPreferredLocale();
  formatter->setToStringBlock([names](HBBlockFormatter*, const Id& value) {
    const QString code = HB::LocaleNames::codeOf(value);
    return code.isEmpty() ? QString() : names->localizedStringForCountryCode(code);
  });
  // Several codes share a name in some languages, so countries are chosen, never typed.
  formatter->setToObjectValueBlock([](HBBlockFormatter*, Id*, const QString&, QString*) { return false; });
  return formatter;
}
