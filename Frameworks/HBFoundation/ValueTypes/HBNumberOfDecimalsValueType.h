// HBNumberOfDecimalsValueType: the choices of the format option "numberOfDecimals".
#pragma once

#include "HBFoundation/ValueTypes/HBFormatOptionValueType.h"

// The values "0" to "8"; no value is "unlimited". Immutable; any thread.
class HBNumberOfDecimalsValueType : public HBFormatOptionValueType {
  HB_OBJECT(HBNumberOfDecimalsValueType, HBFormatOptionValueType)
protected:
  HBNumberOfDecimalsValueType() = default;
  Ref<HBValueGroup> optionValues() override;
  QString optionNilValueName() const override;
  QString optionKeyPrefix() const override;
};
