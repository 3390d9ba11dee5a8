// HBIntegerValueType: the value type of whole numbers.
#pragma once

#include "HBFoundation/ValueTypes/HBDoubleValueType.h"

// Only the class and its value class for now; formatting comes with the formatters.
class HBIntegerValueType : public HBDoubleValueType {
  HB_OBJECT(HBIntegerValueType, HBDoubleValueType)

protected:
  HBIntegerValueType() = default;
};
