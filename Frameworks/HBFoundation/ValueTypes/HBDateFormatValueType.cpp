// HBDateFormatValueType: the values of the option "dateFormat".
#include "HBFoundation/ValueTypes/HBDateFormatValueType.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

HB_IMPLEMENT_CLASS(HBDateFormatValueType, HBFormatOptionValueType) {}

Ref<HBValueGroup> HBDateFormatValueType::optionValues() {
  static HBValueGroup* const group = keptGroupWithValues({u"short"_qs, u"medium"_qs, u"long"_qs, u"none"_qs});
  return group;
}

QString HBDateFormatValueType::optionNilValueName() const { return u"automatic"_qs; }

QString HBDateFormatValueType::optionKeyPrefix() const { return u"valueType.dateTime.formatOption.dateFormat."_qs; }
