// HBEnumFormatter: building the name tables, showing values and reading names back.
#include "HBFoundation/ValueTypes/HBEnumFormatter.h"

#include "HBFoundation/Extensions/NSString-HBExtensions.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"

#include <QHash>

#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

HB_IMPLEMENT_CLASS(HBEnumFormatter, NSFormatter) {
  HB_METHOD(b, "hb_unlocalizedNameForValue:", HBEnumFormatter, hb_unlocalizedNameForValue);
}

struct HBEnumFormatter::Tables {
  struct Texts {
    QString localized;    // the localised name
    QString capitalized;  // the same with its first letter upper-case
  };
  // The texts of the values that have a name, keyed as the value → name dictionary.
  std::unordered_map<Id, Texts, HB::detail::DictionaryKeyHash, HB::detail::DictionaryKeyEqual> textsByValue;
  // The same texts by value for the whole numbers 0 to kSmallNumbers - 1 among the values (the
  // usual enumeration), so that showing one needs no hashing; nil where no such value is.
  static constexpr size_t kSmallNumbers = 64;
  std::vector<const Texts*> textsBySmallNumber;
  QString capitalizedNilValueName;
  // Name → index of its first occurrence; absent when some name is no string, and then the
  // array itself is searched.
  std::optional<QHash<QString, uint64_t>> localizedIndexByName, unlocalizedIndexByName;
  // Capitalised localised name → the index its name has above, for the names that capitalising
  // and then lowering the first letter gives back (and that are not the nil-value name): a
  // capitalising formatter reads its own texts without lowering them first, which costs a copy.
  QHash<QString, uint64_t> localizedIndexByCapitalizedName;
};

namespace {

// The place of a number value in the small-number table; nullopt for any other value.
std::optional<size_t> smallNumberIndex(const NSNumber& number, size_t count) {
  const double value = number.doubleValue();
  if (!(value >= 0 && value < double(count)) || value != std::trunc(value)) return std::nullopt;
  return size_t(value);
}

std::optional<QHash<QString, uint64_t>> indexByName(const Ref<NSArray>& names) {
  QHash<QString, uint64_t> index;
  const uint64_t count = names->count();
  index.reserve(qsizetype(count));
  for (uint64_t i = 0; i < count; ++i) {
    const Id name = names->objectAtIndex(i);
    const auto* string = dynamic_cast<const NSString*>(name.get());
    if (!string) return std::nullopt;
    if (!index.contains(string->string())) index.insert(string->string(), i);  // the first of equal names
  }
  return index;
}

}  // namespace

HBEnumFormatter::HBEnumFormatter() = default;
HBEnumFormatter::~HBEnumFormatter() = default;

QString HBEnumFormatter::localizedStringUsingPrefixLocalizer(const QString& string, const QString& prefix,
                                                             const Ref<HBLocalizer>& localizer) {
  if (!localizer) return string;
  // In the non-localised language every key is its own text, so a prefixed key would come
  // back with its prefix: ask for the bare name there.
  if (!string.isEmpty() && !prefix.isEmpty() && localizer->language() != HBLanguageNonLocalized.string()) {
    const QString text = localizer->localizedStringForKeyValue(prefix + string, QString());
    if (!text.isNull()) return text;
  }
  return localizer->localizedString(string);
}

Ref<HBEnumFormatter>
HBEnumFormatter::initWithValuesUnlocalizedNamesUnlocalizedNilValueNameLocalizedNamesLocalizedNilValueNameFallbackFormatter(
    const Ref<NSArray>& values, const Ref<NSArray>& unlocalizedNames, const QString& unlocalizedNilValueName,
    const Ref<NSArray>& localizedNames, const QString& localizedNilValueName,
    const Ref<HBEnumFormatter>& fallbackFormatter) {
  if (!super::init()) return nullptr;
  values_ = NSArray::arrayWithArray(values);
  unlocalizedNames_ = NSArray::arrayWithArray(unlocalizedNames);
  localizedNames_ = NSArray::arrayWithArray(localizedNames);
  HBAssert(values_->count() == unlocalizedNames_->count() && values_->count() == localizedNames_->count(),
           "HBEnumFormatter needs one unlocalised and one localised name per value (%lu values, %lu and %lu names)",
           values_->count(), unlocalizedNames_->count(), localizedNames_->count());
  unlocalizedNilValueName_ = unlocalizedNilValueName.isNull() ? QStringLiteral("") : unlocalizedNilValueName;
  localizedNilValueName_ = localizedNilValueName.isNull() ? QStringLiteral("") : localizedNilValueName;
  fallbackFormatter_ = fallbackFormatter;

  const Ref<NSMutableDictionary> localizedByValue = NSMutableDictionary::dictionary();
  const Ref<NSMutableDictionary> unlocalizedByValue = NSMutableDictionary::dictionary();
  for (uint64_t i = 0; i < values_->count(); ++i) {
    const Id value = values_->objectAtIndex(i);
    if (localizedByValue->objectForKey(value)) continue;  // the first name of a repeated value
    localizedByValue->setObjectForKey(localizedNames_->objectAtIndex(i), value);
    unlocalizedByValue->setObjectForKey(unlocalizedNames_->objectAtIndex(i), value);
  }
  localizedNameByValue_ = localizedByValue;
  unlocalizedNameByValue_ = unlocalizedByValue;

  auto tables = std::make_unique<Tables>();
  localizedNameByValue_->enumerateKeysAndObjectsUsingBlock([&](const Id& value, const Id& name, bool&) {
    const QString text = Boxing<QString>::unbox(name);
    tables->textsByValue.emplace(value, Tables::Texts{text, HB::stringWithUppercaseFirstLetter(text)});
  });
  for (const auto& [value, texts] : tables->textsByValue) {
    const auto* number = dynamic_cast<const NSNumber*>(value.get());
    const std::optional<size_t> index = number ? smallNumberIndex(*number, Tables::kSmallNumbers) : std::nullopt;
    if (!index) continue;
    if (tables->textsBySmallNumber.size() <= *index) tables->textsBySmallNumber.resize(*index + 1);
    tables->textsBySmallNumber[*index] = &texts;  // nodes of the map stay where they are
  }
  tables->capitalizedNilValueName = HB::stringWithUppercaseFirstLetter(localizedNilValueName_);
  tables->localizedIndexByName = indexByName(localizedNames_);
  tables->unlocalizedIndexByName = indexByName(unlocalizedNames_);
  if (tables->localizedIndexByName) {
    for (auto entry = tables->localizedIndexByName->cbegin(); entry != tables->localizedIndexByName->cend(); ++entry) {
      const QString& name = entry.key();
      const QString capitalized = HB::stringWithUppercaseFirstLetter(name);
      if (name.isEmpty() || name == localizedNilValueName_ || HB::stringWithLowercaseFirstLetter(capitalized) != name)
        continue;
      tables->localizedIndexByCapitalizedName.insert(capitalized, entry.value());
    }
  }
  tables_ = std::move(tables);
  return this;
}

Ref<HBEnumFormatter>
HBEnumFormatter::initWithLocalizerFallbackLocalizerValuesUnlocalizedNamesUnlocalizedNilValueNameLocalizationKeyPrefix(
    const Ref<HBLocalizer>& localizer, const Ref<HBLocalizer>& fallbackLocalizer, const Ref<NSArray>& values,
    const Ref<NSArray>& unlocalizedNames, const QString& unlocalizedNilValueName,
    const QString& localizationKeyPrefix) {
  Ref<HBEnumFormatter> fallback;
  if (fallbackLocalizer && fallbackLocalizer != localizer) {
    fallback = HBEnumFormatter::alloc()->initWithLocalizerFallbackLocalizerValuesUnlocalizedNamesUnlocalizedNilValueNameLocalizationKeyPrefix(
        fallbackLocalizer, nullptr, values, unlocalizedNames, unlocalizedNilValueName, localizationKeyPrefix);
  }
  std::vector<Id> localized;
  const Ref<NSArray> names = NSArray::arrayWithArray(unlocalizedNames);
  localized.reserve(names->count());
  for (const Id& name : *names) {
    localized.push_back(Id(localizedStringUsingPrefixLocalizer(Boxing<QString>::unbox(name), localizationKeyPrefix, localizer)));
  }
  const QString localizedNilValueName =
      unlocalizedNilValueName.isNull()
          ? QString()
          : localizedStringUsingPrefixLocalizer(unlocalizedNilValueName, localizationKeyPrefix, localizer);
  return initWithValuesUnlocalizedNamesUnlocalizedNilValueNameLocalizedNamesLocalizedNilValueNameFallbackFormatter(
      values, names, unlocalizedNilValueName, NSArray::arrayWithVector(std::move(localized)), localizedNilValueName,
      fallback);
}

QString HBEnumFormatter::stringForObjectValue(const Id& value) {
  if (!value) return capitalizesFirstCharacter_ ? tables_->capitalizedNilValueName : localizedNilValueName_;
  if (value->class_() == NSNumber::classObject()) {
    const std::optional<size_t> index =
        smallNumberIndex(*static_cast<const NSNumber*>(value.get()), tables_->textsBySmallNumber.size());
    if (const Tables::Texts* texts = index ? tables_->textsBySmallNumber[*index] : nullptr)
      return capitalizesFirstCharacter_ ? texts->capitalized : texts->localized;
  }
  const auto found = tables_->textsByValue.find(value);
  if (found != tables_->textsByValue.end())
    return capitalizesFirstCharacter_ ? found->second.capitalized : found->second.localized;
  const QString text = NS::description(value);
  return capitalizesFirstCharacter_ ? HB::stringWithUppercaseFirstLetter(text) : text;
}

bool HBEnumFormatter::getObjectValueForStringErrorDescription(Id* value, const QString& string,
                                                              QString* errorDescription) {
  const auto succeed = [&](Id result) {
    if (value) *value = std::move(result);
    return true;
  };
  // The text as this formatter writes it: lowering its first letter would find the same name.
  if (capitalizesFirstCharacter_) {
    const auto found = tables_->localizedIndexByCapitalizedName.constFind(string);
    if (found != tables_->localizedIndexByCapitalizedName.cend()) return succeed(values_->objectAtIndex(*found));
  }
  const QString name = capitalizesFirstCharacter_ ? HB::stringWithLowercaseFirstLetter(string) : string;
  if (name.isEmpty() || name == localizedNilValueName_) return succeed(nullptr);
  const auto indexOfName = [&](const std::optional<QHash<QString, uint64_t>>& index, const Ref<NSArray>& names) {
    if (!index) return names->indexOfObject(Id(name));
    const auto found = index->constFind(name);
    return found == index->cend() ? NSArray::kNotFound : *found;
  };
  const uint64_t localizedIndex = indexOfName(tables_->localizedIndexByName, localizedNames_);
  if (localizedIndex != NSArray::kNotFound) return succeed(values_->objectAtIndex(localizedIndex));
  const uint64_t unlocalizedIndex = indexOfName(tables_->unlocalizedIndexByName, unlocalizedNames_);
  if (unlocalizedIndex != NSArray::kNotFound) return succeed(values_->objectAtIndex(unlocalizedIndex));
  if (name == unlocalizedNilValueName_) return succeed(nullptr);
  // The fallback gets the text with its first letter lowered, as the names it holds are
  // written; the error, when there is one, names the text as typed.
  if (fallbackFormatter_) return fallbackFormatter_->getObjectValueForStringErrorDescription(value, name, errorDescription);
  if (errorDescription) {
    *errorDescription = NS::stringWithFormat(u"HBEnumFormatter error: Unknown enum value '%@'. Example values: %@"_qs,
                                             string, localizedNames_->componentsJoinedByString(u", "_qs));
  }
  return false;
}

QString HBEnumFormatter::hb_unlocalizedNameForValue(const Id& value) {
  if (!value) return unlocalizedNilValueName_;
  return Boxing<QString>::unbox(unlocalizedNameByValue_->objectForKey(value));
}
