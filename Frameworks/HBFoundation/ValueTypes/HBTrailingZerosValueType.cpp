// HBTrailingZerosValueType: the values of the option "trailingZeros".
#include "HBFoundation/ValueTypes/HBTrailingZerosValueType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

HB_IMPLEMENT_CLASS(HBTrailingZerosValueType, HBEnumValueType) {}

namespace {
// Made once; frozen groups may be shared by every caller and thread.
Ref<HBValueGroup> presetValues() {
  static HBValueGroup* const group = [] {
    Ref<HBValueGroup> made = HBValueGroup::groupWithValues(NSArray::of({u"show"_qs, u"hide"_qs}));
    made->retain();  // kept for the process
    return made.get();
  }();
  return group;
}
}  // namespace

HBPresetValuesMode HBTrailingZerosValueType::presetValuesModeForContextObjectOptionsValues(const ProtoRef<HBValueTypeContext>&,
                                                                     const Id&, const Ref<NSDictionary>&,
                                                                     Ref<HBValueGroup>* values) {
  if (values) *values = presetValues();
  return HBPresetValuesModeExclusive | HBPresetValuesModeIncludesNil;
}

Ref<NSArray> HBTrailingZerosValueType::unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>&) {
  return presetValues()->deepValues();
}

QString HBTrailingZerosValueType::unlocalizedNilValueNameForContextOptions(const ProtoRef<HBValueTypeContext>&, const Ref<NSDictionary>&) {
  return u"automatic"_qs;
}

QString HBTrailingZerosValueType::localizationKeyPrefixForContext(const ProtoRef<HBValueTypeContext>&) {
  return u"valueType.double.formatOption.trailingZeros."_qs;
}
