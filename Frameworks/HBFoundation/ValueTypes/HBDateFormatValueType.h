// HBDateFormatValueType: the choices of the date format option "dateFormat".
#pragma once

#include "HBFoundation/ValueTypes/HBFormatOptionValueType.h"

// The values "short", "medium", "long", "none"; no value is "automatic". Immutable; any thread.
class HBDateFormatValueType : public HBFormatOptionValueType {
  HB_OBJECT(HBDateFormatValueType, HBFormatOptionValueType)
protected:
  HBDateFormatValueType() = default;
  Ref<HBValueGroup> optionValues() override;
  QString optionNilValueName() const override;
  QString optionKeyPrefix() const override;
};
