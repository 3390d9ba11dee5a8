// HBDateTimeValueType: the class of its values.
#include "HBFoundation/ValueTypes/HBDateTimeValueType.h"

#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDateTimeValueType, HBValueType) {}

NSClass* HBDateTimeValueType::valueClass() { return NSDate::classObject(); }
