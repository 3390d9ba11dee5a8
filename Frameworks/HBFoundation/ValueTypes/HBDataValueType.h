// HBDataValueType: the value type of raw data.
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

// Only the class and its value class for now; formatting comes with the formatters.
class HBDataValueType : public HBValueType {
  HB_OBJECT(HBDataValueType, HBValueType)
public:
  NSClass* valueClass() override;

protected:
  HBDataValueType() = default;
};
