// HBDurationUnitValueType: presets, names, capitalisation and cache key of duration units.
#include "HBFoundation/ValueTypes/HBDurationUnitValueType.h"

#include "HBFoundation/ValueTypes/HBDurationUnit.h"
#include "HBFoundation/ValueTypes/HBEnumFormatter.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <vector>

HB_IMPLEMENT_CLASS(HBDurationUnitValueType, HBEnumValueType) {
  HB_INITIALIZER(b, "init", HBDurationUnitValueType, init);
}

namespace {

int32_t firstUnit(bool includesNoUnit) { return includesNoUnit ? HBDurationUnitNone : HBDurationUnitSecond; }

// The four lists (plural or not, with or without "none"), made once; frozen groups and
// arrays may be shared by every thread.
HBValueGroup* unitGroup(bool includesNoUnit) {
  const auto make = [](bool includesNoUnit) {
    std::vector<Id> units;
    for (int32_t unit = firstUnit(includesNoUnit); unit <= HBDurationUnitYear; ++unit) {
      units.push_back(NSNumber::numberWithInt(unit));
    }
    return HBValueGroup::groupWithValues(NSArray::arrayWithVector(std::move(units))).detach();  // kept
  };
  static HBValueGroup* const groups[2] = {make(false), make(true)};
  return groups[includesNoUnit ? 1 : 0];
}

NSArray* unitNames(bool plural, bool includesNoUnit) {
  const auto make = [](bool plural, bool includesNoUnit) {
    std::vector<Id> names;
    for (int32_t unit = firstUnit(includesNoUnit); unit <= HBDurationUnitYear; ++unit) {
      names.push_back(Id(HB::unlocalizedNameOfDurationUnit(unit, plural)));
    }
    return NSArray::arrayWithVector(std::move(names)).detach();  // kept for the process
  };
  static NSArray* const lists[2][2] = {{make(false, false), make(false, true)}, {make(true, false), make(true, true)}};
  return lists[plural ? 1 : 0][includesNoUnit ? 1 : 0];
}

}  // namespace

Ref<HBDurationUnitValueType> HBDurationUnitValueType::initWithUsesPluralFormIncludesNoUnit(bool usesPluralForm,
                                                                                         bool includesNoUnit) {
  if (!super::initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(QString(), 0, nullptr, nullptr)) {
    return nullptr;
  }
  usesPluralForm_ = usesPluralForm;
  includesNoUnit_ = includesNoUnit;
  return this;
}

HBPresetValuesMode HBDurationUnitValueType::presetValuesModeForContextObjectOptionsValues(
    const ProtoRef<HBValueTypeContext>&, const Id&, const Ref<NSDictionary>&, Ref<HBValueGroup>* values) {
  if (values) *values = unitGroup(includesNoUnit_);
  return HBPresetValuesModeExclusive;
}

Ref<NSArray> HBDurationUnitValueType::unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>&) {
  return unitNames(usesPluralForm_, includesNoUnit_);
}

QString HBDurationUnitValueType::localizationKeyPrefixForContext(const ProtoRef<HBValueTypeContext>&) {
  return u"valueType.durationUnit."_qs;
}

Ref<NSFormatter> HBDurationUnitValueType::directFormatterForContextOptionsObjectKeyPath(
    const ProtoRef<HBValueTypeContext>& context, const Ref<NSDictionary>& options, const Id& object,
    const QString& keyPath) {
  const Ref<NSFormatter> formatter = super::directFormatterForContextOptionsObjectKeyPath(context, options, object, keyPath);
  const Ref<HBEnumFormatter> names = formatter.as<HBEnumFormatter>();
  const Ref<HBLocality> locality = context ? context->locality() : nullptr;
  // Texts in the non-localised language are the stored names themselves, which are lower case.
  if (names && !(locality && locality->language() == HBLanguageNonLocalized.string())) {
    names->setCapitalizesFirstCharacter(!isForImportExport(options));
  }
  return formatter;
}

Id HBDurationUnitValueType::formatterCacheKeyForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>&,
                                                                            const Ref<NSDictionary>& options,
                                                                            const Id&, const QString&) {
  return classAndOptionsFormatterCacheKey(
      options, {NSNumber::numberWithBool(usesPluralForm_), NSNumber::numberWithBool(includesNoUnit_)});
}

bool HBDurationUnitValueType::formatterCacheKeyDependsOnOptionsOnly() { return true; }
