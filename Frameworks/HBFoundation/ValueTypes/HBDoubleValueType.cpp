// HBDoubleValueType: the class of its values.
#include "HBFoundation/ValueTypes/HBDoubleValueType.h"

#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDoubleValueType, HBValueType) {}

NSClass* HBDoubleValueType::valueClass() { return NSNumber::classObject(); }
