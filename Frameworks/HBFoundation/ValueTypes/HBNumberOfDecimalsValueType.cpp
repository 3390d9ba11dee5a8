// HBNumberOfDecimalsValueType: the values of the option "numberOfDecimals".
#include "HBFoundation/ValueTypes/HBNumberOfDecimalsValueType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

HB_IMPLEMENT_CLASS(HBNumberOfDecimalsValueType, HBEnumValueType) {}

namespace {
// Made once; frozen groups may be shared by every caller and thread.
Ref<HBValueGroup> presetValues() {
  static HBValueGroup* const group = [] {
    Ref<HBValueGroup> made = HBValueGroup::groupWithValues(NSArray::of({u"0"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs, u"6"_qs, u"7"_qs, u"8"_qs}));
    made->retain();  // kept for the process
    return made.get();
  }();
  return group;
}
}  // namespace

HBPresetValuesMode HBNumberOfDecimalsValueType::presetValuesModeForContextObjectOptionsValues(const ProtoRef<HBValueTypeContext>&,
                                                                     const Id&, const Ref<NSDictionary>&,
                                                                     Ref<HBValueGroup>* values) {
  if (values) *values = presetValues();
  return HBPresetValuesModeExclusive | HBPresetValuesModeIncludesNil;
}

Ref<NSArray> HBNumberOfDecimalsValueType::unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>&) {
  return presetValues()->deepValues();
}

QString HBNumberOfDecimalsValueType::unlocalizedNilValueNameForContextOptions(const ProtoRef<HBValueTypeContext>&, const Ref<NSDictionary>&) {
  return u"unlimited"_qs;
}

QString HBNumberOfDecimalsValueType::localizationKeyPrefixForContext(const ProtoRef<HBValueTypeContext>&) {
  return u"valueType.double.formatOption.numberOfDecimals."_qs;
}
