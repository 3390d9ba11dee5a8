// HBTimeScaleDebugGroup: the group of the time-scale debug options, declared by the time-scale components and the application.
#pragma once

#include "HBFoundation/DebugOptions/HBDebugOptionGroup.h"

// Empty: its options come from the declaring operations added to the class.
class HBTimeScaleDebugGroup : public HBDebugOptionGroup {
  HB_OBJECT(HBTimeScaleDebugGroup, HBDebugOptionGroup)
protected:
  HBTimeScaleDebugGroup() = default;
};
