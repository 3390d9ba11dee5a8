// HBZerosValueType: the values of the option "zeros".
#include "HBFoundation/ValueTypes/HBZerosValueType.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

HB_IMPLEMENT_CLASS(HBZerosValueType, HBFormatOptionValueType) {}

Ref<HBValueGroup> HBZerosValueType::optionValues() {
  static HBValueGroup* const group = keptGroupWithValues({u"hide"_qs});
  return group;
}

QString HBZerosValueType::optionNilValueName() const { return u"show"_qs; }

QString HBZerosValueType::optionKeyPrefix() const { return u"valueType.double.formatOption.zeros."_qs; }
