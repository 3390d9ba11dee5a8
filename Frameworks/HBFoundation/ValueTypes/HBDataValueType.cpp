// HBDataValueType: the class of its values.
#include "HBFoundation/ValueTypes/HBDataValueType.h"

#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDataValueType, HBValueType) {}

NSClass* HBDataValueType::valueClass() { return NSData::classObject(); }
