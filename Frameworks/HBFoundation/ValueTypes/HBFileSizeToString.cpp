// HBFileSizeToString: bytes, kilobytes or megabytes.
#include "HBFoundation/ValueTypes/HBFileSizeToString.h"

#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBFileSizeToString, NSValueTransformer) {}

NSClass* HBFileSizeToString::ClassMethods::transformedValueClass() const { return NSString::classObject(); }

Id HBFileSizeToString::transformedValue(const Id& value) {
  const Ref<NSNumber> number = value.as<NSNumber>();
  if (!number) return nullptr;
  const double bytes = number->doubleValue();
  if (bytes < 1024) return NS::stringWithFormat(u"%ld Bytes"_qs, long(bytes));
  if (bytes < 1048576) return NS::stringWithFormat(u"%ld kB"_qs, long(bytes / 1024));
  return NS::stringWithFormat(u"%2.1f MB"_qs, bytes / 1048576);
}
