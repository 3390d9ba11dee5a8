// NSLocale: identifiers, conventions and display names from ICU.
#include "HBFoundation/Platform/Foundation/NSLocale.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(NSLocale, NSObject) {}

bool NSLocale::isEqual(const NSObject* other) const {
  const auto* locale = dynamic_cast<const NSLocale*>(other);
  return locale && locale->identifier_ == identifier_;
}

uint64_t NSLocale::hash() const { return qHash(identifier_, 0); }
