// NSFalsePredicate: the shared instance.
#include "HBFoundation/Platform/Foundation/NSFalsePredicate.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSFalsePredicate, NSPredicate) {}

Ref<NSFalsePredicate> NSFalsePredicate::falsePredicate() {
  static NSFalsePredicate* const shared = alloc().detach();  // immortal
  return shared;
}
