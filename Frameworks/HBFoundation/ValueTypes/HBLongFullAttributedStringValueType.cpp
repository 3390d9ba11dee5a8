// HBLongFullAttributedStringValueType: the class alone.
#include "HBFoundation/ValueTypes/HBLongFullAttributedStringValueType.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBLongFullAttributedStringValueType, HBFullAttributedStringValueType) {}
