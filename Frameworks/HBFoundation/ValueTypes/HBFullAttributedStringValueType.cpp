// HBFullAttributedStringValueType: the class alone.
#include "HBFoundation/ValueTypes/HBFullAttributedStringValueType.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBFullAttributedStringValueType, HBAttributedStringValueType) {}
