// HBDictionaryValueType: the value type of dictionaries.
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

// Values are NSDictionaries; it only names its value class, so it has no formatter, presets
// or typical values, and property lists can hold its values. Immutable; any thread.
class HBDictionaryValueType : public HBValueType {
  HB_OBJECT(HBDictionaryValueType, HBValueType)
public:
  NSClass* valueClass() override;  // NSDictionary

protected:
  HBDictionaryValueType() = default;
};
