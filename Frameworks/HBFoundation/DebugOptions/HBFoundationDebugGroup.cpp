// HBFoundationDebugGroup: the class object.
#include "HBFoundation/DebugOptions/HBFoundationDebugGroup.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBFoundationDebugGroup, HBDebugOptionGroup) {}
