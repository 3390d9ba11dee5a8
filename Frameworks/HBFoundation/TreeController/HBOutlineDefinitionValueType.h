// HBOutlineDefinitionValueType: the value type of properties that hold an outline definition.
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

// Only the value class: outline definitions are stored, not shown. Immutable; any thread.
class HBOutlineDefinitionValueType : public HBValueType {
  HB_OBJECT(HBOutlineDefinitionValueType, HBValueType)
public:
  NSClass* valueClass() override;  // HBOutlineDefinition

protected:
  HBOutlineDefinitionValueType() = default;
};
