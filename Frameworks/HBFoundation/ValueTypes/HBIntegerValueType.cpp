// HBIntegerValueType: the class of its values.
#include "HBFoundation/ValueTypes/HBIntegerValueType.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBIntegerValueType, HBDoubleValueType) {}
