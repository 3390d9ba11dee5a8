// HBDynamicDependency: the abstract dependency.
#include "HBFoundation/CoreData/HBDynamicDependency.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDynamicDependency, NSObject) {}
