// HBLongFullAttributedStringValueType: rich text that inspectors edit in a long-text row.
#pragma once

#include "HBFoundation/ValueTypes/HBFullAttributedStringValueType.h"

// Adds nothing to its base; its class is what inspectors test. Immutable; any thread.
class HBLongFullAttributedStringValueType : public HBFullAttributedStringValueType {
  HB_OBJECT(HBLongFullAttributedStringValueType, HBFullAttributedStringValueType)
protected:
  HBLongFullAttributedStringValueType() = default;
};
