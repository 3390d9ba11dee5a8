// NSNull: the shared instance.
#include "HBFoundation/Platform/Foundation/NSNull.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSNull, NSObject) {}

Ref<NSNull> NSNull::null() {
  static NSNull* const shared = alloc().detach();  // immortal
  return shared;
}
