// HBBoolValueType: the class of its values.
#include "HBFoundation/ValueTypes/HBBoolValueType.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBBoolValueType, HBDoubleValueType) {}
