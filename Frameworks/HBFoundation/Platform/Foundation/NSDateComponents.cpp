// NSDateComponents: the fields, their units and equality.
#include "HBFoundation/Platform/Foundation/NSDateComponents.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSDateComponents, NSObject) {}

bool NSDateComponents::isEqual(const NSObject* other) const { return other == this; }

uint64_t NSDateComponents::hash() const { return 0; }

QString NSDateComponents::description() const { return u"<NSDateComponents>"_qs; }

Id NSDateComponents::copyWithZone(void*) const {
  NSException::raiseFormat(NSInternalInconsistencyException, u"NSDateComponents copy is not yet written"_qs);
}
