// HBURLStringValueType: a sample web address.
#include "HBFoundation/ValueTypes/HBURLStringValueType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBURLStringValueType, HBStringValueType) {}

Ref<NSArray> HBURLStringValueType::typicalValuesInContext(const ProtoRef<HBValueTypeContext>&) {
  return NSArray::of({Id(u"https://www.wikipedia.org"_qs)});
}
