// HBArrayWithoutNulls: drops the null objects of an array.
#include "HBFoundation/ValueTypes/HBArrayWithoutNulls.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBArrayWithoutNulls, NSValueTransformer) {}

NSClass* HBArrayWithoutNulls::ClassMethods::transformedValueClass() const { return NSArray::classObject(); }

Id HBArrayWithoutNulls::transformedValue(const Id& value) {
  const Ref<NSArray> array = value.as<NSArray>();
  if (!array) return nullptr;
  const Ref<NSMutableArray> result = NSMutableArray::arrayWithCapacity(array->count());
  for (const Id& element : *array) {
    if (!NS::isNull(element)) result->addObject(element);
  }
  return result;
}
