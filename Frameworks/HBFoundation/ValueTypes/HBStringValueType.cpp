// HBStringValueType: the class of its values.
#include "HBFoundation/ValueTypes/HBStringValueType.h"

#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBStringValueType, HBValueType) {}

NSClass* HBStringValueType::valueClass() { return NSString::classObject(); }
