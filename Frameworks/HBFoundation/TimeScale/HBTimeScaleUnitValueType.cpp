// HBTimeScaleUnitValueType: presets and names of time-scale units.
#include "HBFoundation/TimeScale/HBTimeScaleUnitValueType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnit.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include <vector>

HB_IMPLEMENT_CLASS(HBTimeScaleUnitValueType, HBEnumValueType) {}

Ref<HBTimeScaleUnitValueType> HBTimeScaleUnitValueType::initWithTimeScaleUnits(const Ref<NSArray>& units) {
  if (!super::initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(QString(), 0, nullptr, nullptr)) {
    return nullptr;
  }
  _units = NSArray::arrayWithArray(units);
  std::vector<Id> titles;
  for (const Id& unit : *_units) titles.push_back(Id(unit.as<HBTimeScaleUnit>()->unlocalizedTitle()));
  titles_ = NSArray::arrayWithVector(std::move(titles));
  return this;
}

NSClass* HBTimeScaleUnitValueType::valueClass() { return HBTimeScaleUnit::classObject(); }

HBPresetValuesMode HBTimeScaleUnitValueType::presetValuesModeForContextObjectOptionsValues(
    const ProtoRef<HBValueTypeContext>&, const Id&, const Ref<NSDictionary>&, Ref<HBValueGroup>* values) {
  if (values) *values = HBValueGroup::groupWithValues(_units);
  return HBPresetValuesModeExclusive;
}

Ref<NSArray> HBTimeScaleUnitValueType::unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>&) {
  return titles_;
}

QString HBTimeScaleUnitValueType::localizationKeyPrefixForContext(const ProtoRef<HBValueTypeContext>&) {
  return u"timescale."_qs;
}
