// NSTruePredicate: the shared instance.
#include "HBFoundation/Platform/Foundation/NSTruePredicate.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSTruePredicate, NSPredicate) {}

Ref<NSTruePredicate> NSTruePredicate::truePredicate() {
  static NSTruePredicate* const shared = alloc().detach();  // immortal
  return shared;
}
