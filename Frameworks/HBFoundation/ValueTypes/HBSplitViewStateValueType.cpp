// HBSplitViewStateValueType: the class of its values.
#include "HBFoundation/ValueTypes/HBSplitViewStateValueType.h"

#include "HBFoundation/ValueTypes/HBSplitViewState.h"

#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBSplitViewStateValueType, HBValueType) {}

NSClass* HBSplitViewStateValueType::valueClass() { return HBSplitViewState::classObject(); }
