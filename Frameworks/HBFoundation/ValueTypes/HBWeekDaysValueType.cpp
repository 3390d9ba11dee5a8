// HBWeekDaysValueType: writing and reading sets of week days by their names.
#include "HBFoundation/ValueTypes/HBWeekDaysValueType.h"

#include "HBFoundation/ValueTypes/HBBlockFormatter.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"
#include "HBFoundation/ValueTypes/HBWeekDayValueType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QStringList>

HB_IMPLEMENT_CLASS(HBWeekDaysValueType, HBEnumValueType) {}

HBPresetValuesMode HBWeekDaysValueType::presetValuesModeForContextObjectOptionsValues(
    const ProtoRef<HBValueTypeContext>& context, const Id& object, const Ref<NSDictionary>& options,
    Ref<HBValueGroup>* values) {
  return super::presetValuesModeForContextObjectOptionsValues(context, object, options, values) |
         HBPresetValuesModeMultiple;
}

Ref<NSArray> HBWeekDaysValueType::unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>&) {
  return HBWeekDayValueType::unlocalizedWeekDayNames();
}

QString HBWeekDaysValueType::localizationKeyPrefixForContext(const ProtoRef<HBValueTypeContext>&) {
  return u"valueType.weekDay."_qs;
}

Ref<NSFormatter> HBWeekDaysValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>& context, const Ref<NSDictionary>& options, const Id&, const QString&) {
  const bool forImportExport = isForImportExport(options);
  // The day names live in the foundation framework's tables, whichever bundle a subclass
  // comes from. Import and export and a context without a language both get the
  // non-localised localizer.
  const Ref<HBLocalizer> localizer =
      localizerForContextBundleOptions(context, NSBundle::bundleForClass(HBWeekDaysValueType::classObject()), options);
  const bool localized = localizer->language() != HBLanguageNonLocalized.string();
  const QString prefix = localizationKeyPrefixForContext(context);
  const Ref<NSArray> unlocalizedNames = HBWeekDayValueType::unlocalizedWeekDayNames();
  QStringList names;
  for (const Id& name : *unlocalizedNames) {
    const QString unlocalized = Boxing<QString>::unbox(name);
    names << (localized ? localizer->localizedStringForKeyValue(prefix + unlocalized, unlocalized) : unlocalized);
  }
  const QString separator = forImportExport ? u" "_qs : u", "_qs;

  const Ref<HBBlockFormatter> formatter = HBBlockFormatter::alloc()->init();
  formatter->setToStringBlock([names, separator](HBBlockFormatter*, const Id& value) {
    const Ref<NSNumber> number = value.as<NSNumber>();
    const int64_t days = number ? number->longLongValue() : 0;
    QString text;
    for (int day = 0; day < 7; ++day) {
      if (!(days & (int64_t(1) << day))) continue;
      if (!text.isEmpty()) text += separator;
      text += names[day];
    }
    return text;
  });
  formatter->setToObjectValueBlock(
      [names, forImportExport](HBBlockFormatter*, Id* value, const QString& string, QString*) {
        if (!value) return true;
        QStringList pieces = string.split(forImportExport ? u' ' : u',');
        for (QString& piece : pieces) piece = piece.toLower().trimmed();
        int64_t days = 0;
        for (int day = 0; day < 7; ++day) {
          if (pieces.contains(names[day].toLower())) days |= int64_t(1) << day;
        }
        *value = NSNumber::numberWithLongLong(days);
        return true;
      });
  return formatter;
}
