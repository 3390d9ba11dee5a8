// HBAttributedStringValueType: the value type of attributed strings.
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

// Only the class and its value class for now; formatting comes with the formatters.
// valueClass is nil until the attributed-string class exists.
class HBAttributedStringValueType : public HBValueType {
  HB_OBJECT(HBAttributedStringValueType, HBValueType)
public:
  NSClass* valueClass() override;

protected:
  HBAttributedStringValueType() = default;
};
