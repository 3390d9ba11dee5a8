// HBOutlineDefinitionValueType: the class of its values.
#include "HBFoundation/TreeController/HBOutlineDefinitionValueType.h"

#include "HBFoundation/TreeController/HBOutlineDefinition.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBOutlineDefinitionValueType, HBValueType) {}

NSClass* HBOutlineDefinitionValueType::valueClass() { return HBOutlineDefinition::classObject(); }
