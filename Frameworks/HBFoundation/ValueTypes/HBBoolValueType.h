// HBBoolValueType: the value type of yes/no values, as numbers.
#pragma once

#include "HBFoundation/ValueTypes/HBDoubleValueType.h"

// Only the class and its value class for now; formatting comes with the formatters.
class HBBoolValueType : public HBDoubleValueType {
  HB_OBJECT(HBBoolValueType, HBDoubleValueType)

protected:
  HBBoolValueType() = default;
};
