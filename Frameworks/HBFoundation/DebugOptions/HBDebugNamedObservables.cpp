// HBDebugNamedObservables: the class object the components add their named targets to.
#include "HBFoundation/DebugOptions/HBDebugNamedObservables.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDebugNamedObservables, NSObject) {}
