// HBSplitViewStateValueType: the value type of single split view states.
#pragma once

#include "HBFoundation/ValueTypes/HBValueType.h"

// Only the value class: split states are stored, not shown. Immutable; any thread.
class HBSplitViewStateValueType : public HBValueType {
  HB_OBJECT(HBSplitViewStateValueType, HBValueType)
public:
  NSClass* valueClass() override;  // HBSplitViewState

protected:
  HBSplitViewStateValueType() = default;
};
