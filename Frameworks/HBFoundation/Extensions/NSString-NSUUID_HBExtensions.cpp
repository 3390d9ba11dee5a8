// NSString(NSUUID_HBExtensions): UUID text checks.
#include "HBFoundation/Extensions/NSString-NSUUID_HBExtensions.h"

#include "HBFoundation/Platform/Foundation/NSUUID.h"

bool HB::isUUIDStringWithFormat(const QString& string, int64_t format) {
  return bool(NSUUID::alloc()->initWithUUIDStringFormat(string, format));
}
