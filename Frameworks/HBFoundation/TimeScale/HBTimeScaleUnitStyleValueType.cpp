// HBTimeScaleUnitStyleValueType: uniqued style presets and the style-name formatter.
#include "HBFoundation/TimeScale/HBTimeScaleUnitStyleValueType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnit.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnitStyle.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnitStyleNameFormatter.h"
#include "HBFoundation/ValueTypes/HBDateDisplayFormatter.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include <QSet>

#include <vector>

HB_IMPLEMENT_CLASS(HBTimeScaleUnitStyleValueType, HBEnumValueType) {
  HB_INITIALIZER(b, "init", HBTimeScaleUnitStyleValueType, init);
}

namespace {

Ref<HBTimeScaleUnit> unitOfTier(const Id& tier) {
  return tier ? tier->valueForKey(u"unit"_qs).as<HBTimeScaleUnit>() : nullptr;
}

Ref<HBTimeScaleUnitStyle> styleOfTier(const Id& tier) {
  return tier ? tier->valueForKey(u"style"_qs).as<HBTimeScaleUnitStyle>() : nullptr;
}

Ref<NSDate> timeScaleDateOfTier(const Id& tier, const QString& keyPath) {
  return tier ? tier->valueForKeyPath(keyPath).as<NSDate>() : nullptr;
}

}  // namespace

Ref<HBTimeScaleUnitStyleValueType> HBTimeScaleUnitStyleValueType::init() {
  if (!super::initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(QString(), 0, nullptr, nullptr)) {
    return nullptr;
  }
  return this;
}

NSClass* HBTimeScaleUnitStyleValueType::valueClass() { return HBTimeScaleUnitStyle::classObject(); }

HBPresetValuesMode HBTimeScaleUnitStyleValueType::presetValuesModeForContextObjectOptionsValues(
    const ProtoRef<HBValueTypeContext>& context, const Id& tier, const Ref<NSDictionary>&, Ref<HBValueGroup>* values) {
  if (values) {
    const Ref<HBTimeScaleUnit> unit = unitOfTier(tier);
    const Ref<NSArray> styles = unit ? unit->styles() : NSArray::array();
    *values = HBValueGroup::groupWithValues(stylesByUniquingStylesForContextTier(styles, context, tier));
  }
  return HBPresetValuesModeExclusive;
}

Ref<NSArray> HBTimeScaleUnitStyleValueType::stylesByUniquingStylesForContextTier(
    const Ref<NSArray>& styles, const ProtoRef<HBValueTypeContext>& context, const Id& tier) {
  const Ref<NSFormatter> formatter = formatterForContextOptionsObjectKeyPath(context, nullptr, tier, QString());
  const Ref<HBTimeScaleUnitStyle> currentStyle = styleOfTier(tier);
  const QString currentIdentifier = currentStyle ? currentStyle->identifier() : QString();
  std::vector<Id> kept;
  QSet<QString> keptNames;
  for (const Id& object : *styles) {
    const Ref<HBTimeScaleUnitStyle> style = object.as<HBTimeScaleUnitStyle>();
    const QString name = formatter ? formatter->stringForObjectValue(style) : style->identifier();
    const bool isCurrent = currentStyle && style->identifier() == currentIdentifier;
    if (isCurrent || !keptNames.contains(name)) {
      kept.push_back(style);
      keptNames.insert(name);
    }
  }
  return NSArray::arrayWithVector(std::move(kept));
}

Ref<NSFormatter> HBTimeScaleUnitStyleValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>& context, const Ref<NSDictionary>&, const Id&, const QString&) {
  const Ref<HBLocality> locality = context ? context->locality() : HBLocality::alloc()->init();
  const Ref<HBDateDisplayFormatter> dateFormatter = HBDateDisplayFormatter::alloc()->initWithLocality(locality);
  // The formatter holds its localizing context weakly; the bundle keeps its localizers.
  dateFormatter->setLocalizingContext(localizationBundle()->localizerForLanguage(locality->language()));
  dateFormatter->setLocalizationPrefix(u"timescale."_qs);
  return HBTimeScaleUnitStyleNameFormatter::alloc()->initWithDateFormatter(dateFormatter);
}

void HBTimeScaleUnitStyleValueType::configureFormatterForObjectKeyPath(const Ref<NSFormatter>& formatter,
                                                                      const Id& tier, const QString&) {
  const Ref<HBTimeScaleUnitStyleNameFormatter> nameFormatter = formatter.as<HBTimeScaleUnitStyleNameFormatter>();
  if (!nameFormatter) return;
  const Ref<NSDate> startDate = timeScaleDateOfTier(tier, u"timeScale.startDate"_qs);
  nameFormatter->setDescriptionDate(startDate);
  nameFormatter->dateFormatter()->setStartDate(startDate);
  nameFormatter->dateFormatter()->setEndDate(timeScaleDateOfTier(tier, u"timeScale.endDate"_qs));
}
