// HBAttributedStringToData: keyed archives for attributed strings with attributes, UTF-8 text
// for the others.
#include "HBFoundation/ValueTypes/HBAttributedStringToData.h"

#include "HBFoundation/Platform/Foundation/NSAttributedString.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSKeyedArchiver.h"
#include "HBFoundation/Platform/Foundation/NSKeyedUnarchiver.h"
#include "HBFoundation/Platform/Foundation/NSLog.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBAttributedStringToData, NSValueTransformer) {}

HB_ON_LOAD {
  NSValueTransformer::setValueTransformerForName(HBAttributedStringToData::alloc()->init(),
                                                 QStringLiteral("HBAttributedStringToData"));
}

NSClass* HBAttributedStringToData::ClassMethods::transformedValueClass() const { return NSData::classObject(); }

Id HBAttributedStringToData::transformedValue(const Id& value) {
  const Ref<NSAttributedString> string = value.as<NSAttributedString>();
  if (!string) return nullptr;
  if (!string->hasAttributes()) return NSData::dataWithData(string->string().toUtf8());
  // An immutable copy, so that the archive names the immutable class (attributed strings here
  // are all immutable: the copy is the string itself).
  Ref<NSError> error;
  const QByteArray archive =
      NSKeyedArchiver::archivedDataWithRootObjectRequiringSecureCodingError(string->copy(), false, &error);
  if (archive.isNull()) {
    NSLog(u"Error archiving attributed string: %@"_qs, error);
    return nullptr;
  }
  return NSData::dataWithData(archive);
}

Id HBAttributedStringToData::reverseTransformedValue(const Id& value) {
  const Ref<NSData> data = value.as<NSData>();
  if (!data) return nullptr;
  const QByteArray bytes = data->data();
  // Plain text may begin with "bplist" too: only data that really unarchives is taken as an archive.
  if (bytes.size() >= 7 && bytes.startsWith("bplist")) {
    const Id unarchived =
        NSKeyedUnarchiver::unarchivedObjectOfClassFromDataError(NSAttributedString::classObject(), bytes, nullptr);
    if (const Ref<NSAttributedString> string = unarchived.as<NSAttributedString>()) return string;
  }
  return NSAttributedString::alloc()->initWithString(QString::fromUtf8(bytes));
}
