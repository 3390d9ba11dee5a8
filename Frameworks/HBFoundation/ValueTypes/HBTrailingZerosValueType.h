// HBTrailingZerosValueType: the choices of the format option "trailingZeros".
#pragma once

#include "HBFoundation/ValueTypes/HBFormatOptionValueType.h"

// The values "show", "hide"; no value is "automatic". Immutable; any thread.
class HBTrailingZerosValueType : public HBFormatOptionValueType {
  HB_OBJECT(HBTrailingZerosValueType, HBFormatOptionValueType)
protected:
  HBTrailingZerosValueType() = default;
  Ref<HBValueGroup> optionValues() override;
  QString optionNilValueName() const override;
  QString optionKeyPrefix() const override;
};
