// HBDoubleValueType: the value type of numbers (floating point).
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

// Only the class and its value class for now; formatting comes with the formatters.
class HBDoubleValueType : public HBValueType {
  HB_OBJECT(HBDoubleValueType, HBValueType)
public:
  NSClass* valueClass() override;

protected:
  HBDoubleValueType() = default;
};
