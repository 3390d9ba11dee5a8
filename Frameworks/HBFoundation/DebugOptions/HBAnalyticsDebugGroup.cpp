// HBAnalyticsDebugGroup: the class object.
#include "HBFoundation/DebugOptions/HBAnalyticsDebugGroup.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBAnalyticsDebugGroup, HBDebugOptionGroup) {}
