// HBZerosValueType: the choices of the format option "zeros".
#pragma once

#include "HBFoundation/ValueTypes/HBFormatOptionValueType.h"

// The values "hide"; no value is "show". Immutable; any thread.
class HBZerosValueType : public HBFormatOptionValueType {
  HB_OBJECT(HBZerosValueType, HBFormatOptionValueType)
protected:
  HBZerosValueType() = default;
  Ref<HBValueGroup> optionValues() override;
  QString optionNilValueName() const override;
  QString optionKeyPrefix() const override;
};
