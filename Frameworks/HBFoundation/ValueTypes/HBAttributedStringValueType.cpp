// HBAttributedStringValueType: the class of its values.
#include "HBFoundation/ValueTypes/HBAttributedStringValueType.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBAttributedStringValueType, HBValueType) {}

NSClass* HBAttributedStringValueType::valueClass() { return NSClassFromString(u"NSAttributedString"_qs); }
