// NSTimeZone: named and fixed zones, offsets and transitions from ICU's tz data.
#include "HBFoundation/Platform/Foundation/NSTimeZone.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <unicode/timezone.h>

HB_IMPLEMENT_CLASS(NSTimeZone, NSObject) {}

NSTimeZone::NSTimeZone() = default;
NSTimeZone::~NSTimeZone() = default;

bool NSTimeZone::isEqual(const NSObject* other) const {
  const auto* zone = dynamic_cast<const NSTimeZone*>(other);
  return zone && zone->name_ == name_;
}

uint64_t NSTimeZone::hash() const { return qHash(name_, 0); }

QString NSTimeZone::description() const { return name_; }
