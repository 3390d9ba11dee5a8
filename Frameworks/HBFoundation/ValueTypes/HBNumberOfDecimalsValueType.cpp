// HBNumberOfDecimalsValueType: the values of the option "numberOfDecimals".
#include "HBFoundation/ValueTypes/HBNumberOfDecimalsValueType.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

HB_IMPLEMENT_CLASS(HBNumberOfDecimalsValueType, HBFormatOptionValueType) {}

Ref<HBValueGroup> HBNumberOfDecimalsValueType::optionValues() {
  static HBValueGroup* const group = keptGroupWithValues({u"0"_qs, u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs, u"6"_qs, u"7"_qs, u"8"_qs});
  return group;
}

QString HBNumberOfDecimalsValueType::optionNilValueName() const { return u"unlimited"_qs; }

QString HBNumberOfDecimalsValueType::optionKeyPrefix() const { return u"valueType.double.formatOption.numberOfDecimals."_qs; }
