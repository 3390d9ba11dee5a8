// HBFullAttributedStringValueType: rich text that text fields show and edit with its attributes.
#pragma once

#include "HBFoundation/ValueTypes/HBAttributedStringValueType.h"

// Adds nothing to its base; its class is what text fields test. Immutable; any thread.
class HBFullAttributedStringValueType : public HBAttributedStringValueType {
  HB_OBJECT(HBFullAttributedStringValueType, HBAttributedStringValueType)
protected:
  HBFullAttributedStringValueType() = default;
};
