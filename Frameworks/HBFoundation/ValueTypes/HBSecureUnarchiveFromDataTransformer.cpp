// HBSecureUnarchiveFromDataTransformer: keyed archives with secure coding under "root".
#include "HBFoundation/ValueTypes/HBSecureUnarchiveFromDataTransformer.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiver.h"
#include "HBFoundation/Platform/Foundation/NSKeyedUnarchiver.h"
#include "HBFoundation/Platform/Foundation/NSLog.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSUUID.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBSecureUnarchiveFromDataTransformer, NSValueTransformer) {}

HB_ON_LOAD {
  NSValueTransformer::setValueTransformerForName(HBSecureUnarchiveFromDataTransformer::alloc()->init(),
                                                 QStringLiteral("HBSecureUnarchiveFromDataTransformer"));
}

NSClass* HBSecureUnarchiveFromDataTransformer::ClassMethods::transformedValueClass() const {
  return NSData::classObject();
}

Ref<NSArray> HBSecureUnarchiveFromDataTransformer::ClassMethods::allowedTopLevelClasses() const {
  static const Ref<NSArray> classes = NSArray::of(
      {Id(NSArray::classObject()), Id(NSDictionary::classObject()), Id(NSSet::classObject()), Id(NSString::classObject()),
       Id(NSNumber::classObject()), Id(NSDate::classObject()), Id(NSData::classObject()), Id(NSURL::classObject()),
       Id(NSUUID::classObject()), Id(NSNull::classObject())});
  return classes;
}

Id HBSecureUnarchiveFromDataTransformer::transformedValue(const Id& value) {
  if (!value) return nullptr;
  Ref<NSError> error;
  const QByteArray data = NSKeyedArchiver::archivedDataWithRootObjectRequiringSecureCodingError(value, true, &error);
  if (data.isNull()) {
    NSLog(u"Error archiving %@: %@"_qs, value->className(), error);
    return nullptr;
  }
  return NSData::dataWithData(data);
}

Id HBSecureUnarchiveFromDataTransformer::reverseTransformedValue(const Id& value) {
  const Ref<NSData> data = value.as<NSData>();
  if (!data) return nullptr;
  const Ref<NSArray> allowed =
      class_()->methods<HBSecureUnarchiveFromDataTransformer::ClassMethods>().allowedTopLevelClasses();
  Ref<NSError> error;
  Id result = NSKeyedUnarchiver::unarchivedObjectOfClassesFromDataError(NSSet::setWithArray(allowed), data->data(), &error);
  if (!result && error) NSLog(u"Error unarchiving data: %@"_qs, error);
  return result;
}
