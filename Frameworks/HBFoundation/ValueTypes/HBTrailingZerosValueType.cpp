// HBTrailingZerosValueType: the values of the option "trailingZeros".
#include "HBFoundation/ValueTypes/HBTrailingZerosValueType.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

HB_IMPLEMENT_CLASS(HBTrailingZerosValueType, HBFormatOptionValueType) {}

Ref<HBValueGroup> HBTrailingZerosValueType::optionValues() {
  static HBValueGroup* const group = keptGroupWithValues({u"show"_qs, u"hide"_qs});
  return group;
}

QString HBTrailingZerosValueType::optionNilValueName() const { return u"automatic"_qs; }

QString HBTrailingZerosValueType::optionKeyPrefix() const { return u"valueType.double.formatOption.trailingZeros."_qs; }
