// HBFileValueType: the class of its values.
#include "HBFoundation/ValueTypes/HBFileValueType.h"

#include "HBFoundation/Files/HBFileWrapper.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBFileValueType, HBValueType) {}

NSClass* HBFileValueType::valueClass() { return HBFileWrapper::classObject(); }
