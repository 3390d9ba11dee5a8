// HBStringValueType: the value type of plain strings.
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

// Only the class and its value class for now; formatting comes with the formatters.
class HBStringValueType : public HBValueType {
  HB_OBJECT(HBStringValueType, HBValueType)
public:
  NSClass* valueClass() override;

protected:
  HBStringValueType() = default;
};
