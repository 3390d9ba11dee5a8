// HBEnumFormatter: converts between the values of an enumeration and their localised names.
#pragma once

#include "HBFoundation/Platform/Foundation/NSFormatter.h"

#include <QString>

#include <memory>

class HBLocalizer;
class NSArray;
class NSDictionary;

// Shows each value by its localised name and reads back the localised name, the unlocalised
// name and, through a fallback formatter (the English names, in practice), any name that
// formatter knows. The i-th element of values, unlocalizedNames and localizedNames belong
// together. Immutable after initialisation except capitalizesFirstCharacter; belongs to the
// thread of its owner.
class HBEnumFormatter : public NSFormatter {
  HB_OBJECT(HBEnumFormatter, NSFormatter)
public:
  // The string itself without a localizer. With a non-empty string, a prefix and a localized
  // language, the text of prefix + string when the tables have one; else (and in every other
  // case) the localizer's plain lookup of the string.
  static QString localizedStringUsingPrefixLocalizer(const QString& string, const QString& prefix,
                                                     const Ref<HBLocalizer>& localizer);

  // Copies the arrays (nil: empty; the three must have the same count); a null nil-value name
  // becomes the empty string. The fallback formatter is kept.
  Ref<HBEnumFormatter> initWithValuesUnlocalizedNamesUnlocalizedNilValueNameLocalizedNamesLocalizedNilValueNameFallbackFormatter(
      const Ref<NSArray>& values, const Ref<NSArray>& unlocalizedNames, const QString& unlocalizedNilValueName,
      const Ref<NSArray>& localizedNames, const QString& localizedNilValueName,
      const Ref<HBEnumFormatter>& fallbackFormatter);
  // Localises every name (and the nil-value name when given) with the localizer; a fallback
  // localizer other than the localizer gives a fallback formatter of the same values and names.
  Ref<HBEnumFormatter> initWithLocalizerFallbackLocalizerValuesUnlocalizedNamesUnlocalizedNilValueNameLocalizationKeyPrefix(
      const Ref<HBLocalizer>& localizer, const Ref<HBLocalizer>& fallbackLocalizer, const Ref<NSArray>& values,
      const Ref<NSArray>& unlocalizedNames, const QString& unlocalizedNilValueName,
      const QString& localizationKeyPrefix);

  // The localised name; the value's description when it has none; the localised nil-value
  // name for nil. With capitalizesFirstCharacter the first letter upper-case.
  QString stringForObjectValue(const Id& value) override;
  // Nil for the empty string and the nil-value names; else the value of a matching localised,
  // then unlocalised name; else the fallback formatter's answer; else false with
  // "HBEnumFormatter error: Unknown enum value '…'. Example values: …".
  bool getObjectValueForStringErrorDescription(Id* value, const QString& string, QString* errorDescription) override;

  Ref<NSArray> values() const { return values_; }
  Ref<NSArray> unlocalizedNames() const { return unlocalizedNames_; }
  Ref<NSArray> localizedNames() const { return localizedNames_; }
  QString unlocalizedNilValueName() const { return unlocalizedNilValueName_; }
  QString localizedNilValueName() const { return localizedNilValueName_; }
  Ref<HBEnumFormatter> fallbackFormatter() const { return fallbackFormatter_; }
  bool capitalizesFirstCharacter() const { return capitalizesFirstCharacter_; }
  void setCapitalizesFirstCharacter(bool capitalizes) { capitalizesFirstCharacter_ = capitalizes; }

  // MARK: NSFormatter(HBEnumFormatter)
  // The unlocalised name of the value, the unlocalised nil-value name for nil; QString() for a
  // value outside the list.
  QString hb_unlocalizedNameForValue(const Id& value) override;

protected:
  HBEnumFormatter();  // out of line: the fields hold forward-declared classes
  ~HBEnumFormatter() override;

private:
  Ref<NSArray> values_;
  Ref<NSArray> unlocalizedNames_;
  Ref<NSArray> localizedNames_;
  QString unlocalizedNilValueName_;
  QString localizedNilValueName_;
  Ref<HBEnumFormatter> fallbackFormatter_;
  bool capitalizesFirstCharacter_ = false;
  // Value → name, the first name of a value that appears twice.
  Ref<NSDictionary> localizedNameByValue_;
  Ref<NSDictionary> unlocalizedNameByValue_;
  // What formatting and reading look up for every value, made once at initialisation: the
  // texts by value (as written and capitalised) and the first index of each name.
  struct Tables;
  std::unique_ptr<const Tables> tables_;
};
