// HBTimeFormatValueType: the values of the option "timeFormat".
#include "HBFoundation/ValueTypes/HBTimeFormatValueType.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

HB_IMPLEMENT_CLASS(HBTimeFormatValueType, HBFormatOptionValueType) {}

Ref<HBValueGroup> HBTimeFormatValueType::optionValues() {
  static HBValueGroup* const group = keptGroupWithValues({u"withoutTime"_qs, u"withTime"_qs});
  return group;
}

QString HBTimeFormatValueType::optionNilValueName() const { return u"automatic"_qs; }

QString HBTimeFormatValueType::optionKeyPrefix() const { return u"valueType.dateTime.formatOption.timeFormat."_qs; }
