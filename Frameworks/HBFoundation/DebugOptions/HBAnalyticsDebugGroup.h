// HBAnalyticsDebugGroup: the group of the analytics debug options, declared by the application.
#pragma once

#include "HBFoundation/DebugOptions/HBDebugOptionGroup.h"

// Empty: its options come from the declaring operations added to the class.
class HBAnalyticsDebugGroup : public HBDebugOptionGroup {
  HB_OBJECT(HBAnalyticsDebugGroup, HBDebugOptionGroup)
protected:
  HBAnalyticsDebugGroup() = default;
};
