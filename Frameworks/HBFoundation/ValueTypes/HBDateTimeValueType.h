// HBDateTimeValueType: the value type of dates with a time of day.
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

// Only the class and its value class for now; formatting comes with the formatters.
class HBDateTimeValueType : public HBValueType {
  HB_OBJECT(HBDateTimeValueType, HBValueType)
public:
  NSClass* valueClass() override;

protected:
  HBDateTimeValueType() = default;
};
