// HBTimeFormatValueType: the choices of the date format option "timeFormat".
#pragma once

#include "HBFoundation/ValueTypes/HBFormatOptionValueType.h"

// The values "withoutTime", "withTime"; no value is "automatic". Immutable; any thread.
class HBTimeFormatValueType : public HBFormatOptionValueType {
  HB_OBJECT(HBTimeFormatValueType, HBFormatOptionValueType)
protected:
  HBTimeFormatValueType() = default;
  Ref<HBValueGroup> optionValues() override;
  QString optionNilValueName() const override;
  QString optionKeyPrefix() const override;
};
