// HBZerosValueType: the values of the option "zeros".
#include "HBFoundation/ValueTypes/HBZerosValueType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

HB_IMPLEMENT_CLASS(HBZerosValueType, HBEnumValueType) {}

namespace {
// Made once; frozen groups may be shared by every caller and thread.
Ref<HBValueGroup> presetValues() {
  static HBValueGroup* const group = [] {
    Ref<HBValueGroup> made = HBValueGroup::groupWithValues(NSArray::of({u"hide"_qs}));
    made->retain();  // kept for the process
    return made.get();
  }();
  return group;
}
}  // namespace

HBPresetValuesMode HBZerosValueType::presetValuesModeForContextObjectOptionsValues(const ProtoRef<HBValueTypeContext>&,
                                                                     const Id&, const Ref<NSDictionary>&,
                                                                     Ref<HBValueGroup>* values) {
  if (values) *values = presetValues();
  return HBPresetValuesModeExclusive | HBPresetValuesModeIncludesNil;
}

Ref<NSArray> HBZerosValueType::unlocalizedValueNamesForContext(const ProtoRef<HBValueTypeContext>&) {
  return presetValues()->deepValues();
}

QString HBZerosValueType::unlocalizedNilValueNameForContextOptions(const ProtoRef<HBValueTypeContext>&, const Ref<NSDictionary>&) {
  return u"show"_qs;
}

QString HBZerosValueType::localizationKeyPrefixForContext(const ProtoRef<HBValueTypeContext>&) {
  return u"valueType.double.formatOption.zeros."_qs;
}
