// HBDictionaryValueType: the class of its values.
#include "HBFoundation/ValueTypes/HBDictionaryValueType.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDictionaryValueType, HBValueType) {}

NSClass* HBDictionaryValueType::valueClass() { return NSDictionary::classObject(); }
