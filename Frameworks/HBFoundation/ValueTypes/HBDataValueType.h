// HBDataValueType: the value type of raw data.
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

// Values are NSData; it only names its value class, so it has no formatter, presets or
// typical values, and property lists can hold its values. Immutable; any thread.
class HBDataValueType : public HBValueType {
  HB_OBJECT(HBDataValueType, HBValueType)
public:
  NSClass* valueClass() override;  // NSData

protected:
  HBDataValueType() = default;
};
