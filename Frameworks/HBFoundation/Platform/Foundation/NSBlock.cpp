// NSBlock: the class object shared by every block box.
#include "HBFoundation/Platform/Foundation/NSBlock.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSBlock, NSObject) {}
