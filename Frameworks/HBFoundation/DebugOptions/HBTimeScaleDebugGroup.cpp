// HBTimeScaleDebugGroup: the class object.
#include "HBFoundation/DebugOptions/HBTimeScaleDebugGroup.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBTimeScaleDebugGroup, HBDebugOptionGroup) {}
