// RowCodec: attribute values to and from SQLite's stored forms.
#include "HBFoundation/Platform/ObjectGraph/RowCodec-Internal.h"

#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDecimalNumber.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSUUID.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <cmath>
#include <optional>
#include <limits>

using namespace objectgraph;

namespace {

bool failEncode(Ref<NSError>* error, NSAttributeType type, const Id& value, const QString& key,
                const QString& reason) {
  if (!error) return false;
  Ref<NSMutableDictionary> info = NSMutableDictionary::dictionary();
  info->setObjectForKey(NS::stringWithFormat(u"The value of %@ (type %lu) cannot be stored: %@"_qs,
                                             key.isNull() ? u"an attribute"_qs : key, uint64_t(type), reason),
                        NSLocalizedDescriptionKey.string());
  if (!key.isNull()) info->setObjectForKey(key, NSValidationKeyErrorKey.string());
  if (value) info->setObjectForKey(value, NSValidationValueErrorKey.string());
  *error = NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, NSManagedObjectValidationError, info);
  return false;
}

bool failDecode(Ref<NSError>* error, NSAttributeType type, const QString& reason) {
  if (!error) return false;
  *error = NSError::errorWithDomainCodeUserInfo(
      NSCocoaErrorDomain, NSFileReadCorruptFileError,
      NSDictionary::of({{Id(NSLocalizedDescriptionKey.string()),
                         Id(NS::stringWithFormat(u"A stored value of type %lu cannot be read: %@"_qs, uint64_t(type),
                                                 reason))}}));
  return false;
}

// Integers read from text or an integral real (files written by others).
std::optional<int64_t> integerOf(const StoredValue& stored) {
  if (const auto* i = std::get_if<int64_t>(&stored)) return *i;
  if (const auto* d = std::get_if<double>(&stored)) {
    if (std::isfinite(*d) && std::trunc(*d) == *d && std::fabs(*d) < 9.2e18) return int64_t(*d);
    return std::nullopt;
  }
  if (const auto* s = std::get_if<QString>(&stored)) {
    bool ok = false;
    const int64_t value = s->trimmed().toLongLong(&ok);
    if (ok) return value;
  }
  return std::nullopt;
}

std::optional<double> realOf(const StoredValue& stored) {
  if (const auto* d = std::get_if<double>(&stored)) return *d;
  if (const auto* i = std::get_if<int64_t>(&stored)) return double(*i);
  if (const auto* s = std::get_if<QString>(&stored)) {
    bool ok = false;
    const double value = s->trimmed().toDouble(&ok);
    if (ok) return value;
  }
  return std::nullopt;
}

}  // namespace

QString RowCodec::columnTypeForAttributeType(NSAttributeType type) {
  switch (type) {
    case NSInteger16AttributeType:
    case NSInteger32AttributeType:
    case NSInteger64AttributeType:
    case NSBooleanAttributeType:
      return u"INTEGER"_qs;
    case NSDecimalAttributeType:
      return u"NUMERIC"_qs;
    case NSDoubleAttributeType:
    case NSFloatAttributeType:
    case NSDateAttributeType:
      return u"REAL"_qs;
    case NSStringAttributeType:
    case NSURIAttributeType:
    case NSObjectIDAttributeType:
      return u"TEXT"_qs;
    case NSBinaryDataAttributeType:
    case NSUUIDAttributeType:
    case NSTransformableAttributeType:
      return u"BLOB"_qs;
    case NSUndefinedAttributeType:
    case NSCompositeAttributeType:
      break;
  }
  return QString();
}

bool RowCodec::encode(NSAttributeType type, const Id& value, StoredValue& stored, Ref<NSError>* error,
                      const QString& key) {
  if (!value) {
    stored = std::monostate();
    return true;
  }
  switch (type) {
    case NSInteger16AttributeType:
    case NSInteger32AttributeType:
    case NSInteger64AttributeType:
    case NSBooleanAttributeType: {
      const Ref<NSNumber> number = value.as<NSNumber>();
      if (!number) return failEncode(error, type, value, key, u"not a number"_qs);
      if (type == NSBooleanAttributeType) {
        stored = int64_t(number->boolValue() ? 1 : 0);
      } else {
        stored = number->longLongValue();
      }
      return true;
    }
    case NSDecimalAttributeType: {
      // Exact text: REAL would round to 15 or 16 digits.
      if (const Ref<NSDecimalNumber> decimal = value.as<NSDecimalNumber>()) {
        stored = decimal->description();
        return true;
      }
      const Ref<NSNumber> number = value.as<NSNumber>();
      if (!number) return failEncode(error, type, value, key, u"not a number"_qs);
      // A double as its shortest text, which reads back to the same double: 0.1 is "0.1".
      const QString text = number->kind() == NSNumber::KindDouble ? HB::detail::roundTripDoubleText(number->doubleValue())
                                                                  : number->description();
      stored = NSDecimalNumber::decimalNumberWithString(text)->description();
      return true;
    }
    case NSDoubleAttributeType:
    case NSFloatAttributeType: {
      const Ref<NSNumber> number = value.as<NSNumber>();
      if (!number) return failEncode(error, type, value, key, u"not a number"_qs);
      const double d = number->doubleValue();
      stored = type == NSFloatAttributeType ? double(float(d)) : d;
      return true;
    }
    case NSStringAttributeType: {
      const Ref<NSString> string = value.as<NSString>();
      if (!string) return failEncode(error, type, value, key, u"not a string"_qs);
      stored = string->string();
      return true;
    }
    case NSDateAttributeType: {
      const Ref<NSDate> date = value.as<NSDate>();
      if (!date) return failEncode(error, type, value, key, u"not a date"_qs);
      stored = date->timeIntervalSinceReferenceDate();
      return true;
    }
    case NSBinaryDataAttributeType: {
      const Ref<NSData> data = value.as<NSData>();
      if (!data) return failEncode(error, type, value, key, u"not data"_qs);
      stored = data->data();
      return true;
    }
    case NSUUIDAttributeType: {
      const Ref<NSUUID> uuid = value.as<NSUUID>();
      if (!uuid) return failEncode(error, type, value, key, u"not a UUID"_qs);
      uint8_t bytes[16];
      uuid->getUUIDBytes(bytes);
      stored = QByteArray(reinterpret_cast<const char*>(bytes), 16);
      return true;
    }
    case NSObjectIDAttributeType: {
      const Ref<NSManagedObjectID> id = value.as<NSManagedObjectID>();
      if (!id) return failEncode(error, type, value, key, u"not an object ID"_qs);
      if (id->isTemporaryID()) return failEncode(error, type, value, key, u"a temporary object ID"_qs);
      stored = id->URIString();
      return true;
    }
    case NSURIAttributeType: {
      const Ref<NSURL> url = value.as<NSURL>();
      if (!url) return failEncode(error, type, value, key, u"not a URL"_qs);
      stored = url->absoluteString();
      return true;
    }
    case NSTransformableAttributeType:
      return failEncode(error, type, value, key, u"transformable values are not stored by the row codec"_qs);
    case NSUndefinedAttributeType:
    case NSCompositeAttributeType:
      break;
  }
  return failEncode(error, type, value, key, u"the type is not stored"_qs);
}

bool RowCodec::decode(NSAttributeType type, const StoredValue& stored, Id& value, Ref<NSError>* error,
                      const ObjectIDResolver& resolver) {
  if (std::holds_alternative<std::monostate>(stored)) {
    value = nullptr;
    return true;
  }
  switch (type) {
    case NSInteger16AttributeType:
    case NSInteger32AttributeType:
    case NSInteger64AttributeType:
    case NSBooleanAttributeType: {
      const std::optional<int64_t> integer = integerOf(stored);
      if (!integer) return failDecode(error, type, u"not an integer"_qs);
      value = type == NSBooleanAttributeType ? NSNumber::numberWithBool(*integer != 0)
                                             : NSNumber::numberWithLongLong(*integer);
      return true;
    }
    case NSDecimalAttributeType: {
      // NUMERIC affinity turns exact text with few digits into INTEGER or REAL.
      QString text;
      if (const auto* s = std::get_if<QString>(&stored)) {
        text = s->trimmed();
      } else if (const auto* i = std::get_if<int64_t>(&stored)) {
        text = QString::number(*i);
      } else if (const auto* d = std::get_if<double>(&stored)) {
        text = QString::number(*d, 'g', 15);
      } else {
        return failDecode(error, type, u"not a number"_qs);
      }
      const Ref<NSDecimalNumber> decimal = NSDecimalNumber::decimalNumberWithString(text);
      if (decimal->isNotANumber() && text != u"NaN"_qs) return failDecode(error, type, u"not a decimal number"_qs);
      value = decimal;
      return true;
    }
    case NSDoubleAttributeType:
    case NSFloatAttributeType: {
      const std::optional<double> real = realOf(stored);
      if (!real) return failDecode(error, type, u"not a number"_qs);
      value = NSNumber::numberWithDouble(type == NSFloatAttributeType ? double(float(*real)) : *real);
      return true;
    }
    case NSDateAttributeType: {
      const std::optional<double> real = realOf(stored);
      if (!real) return failDecode(error, type, u"not a date"_qs);
      value = NSDate::dateWithTimeIntervalSinceReferenceDate(*real);
      return true;
    }
    case NSStringAttributeType: {
      if (const auto* s = std::get_if<QString>(&stored)) {
        value = Id(*s);
      } else if (const auto* b = std::get_if<QByteArray>(&stored)) {
        value = Id(QString::fromUtf8(*b));
      } else if (const auto* i = std::get_if<int64_t>(&stored)) {
        value = Id(QString::number(*i));
      } else {
        value = Id(HB::detail::roundTripDoubleText(std::get<double>(stored)));  // saved again as this text
      }
      return true;
    }
    case NSBinaryDataAttributeType: {
      if (const auto* b = std::get_if<QByteArray>(&stored)) {
        value = NSData::dataWithData(*b);
      } else if (const auto* s = std::get_if<QString>(&stored)) {
        value = NSData::dataWithData(s->toUtf8());
      } else {
        return failDecode(error, type, u"not data"_qs);
      }
      return true;
    }
    case NSUUIDAttributeType: {
      const auto* b = std::get_if<QByteArray>(&stored);
      if (!b || b->size() != 16) return failDecode(error, type, u"not 16 bytes"_qs);
      value = NSUUID::alloc()->initWithUUIDBytes(reinterpret_cast<const uint8_t*>(b->constData()));
      return true;
    }
    case NSObjectIDAttributeType: {
      const auto* s = std::get_if<QString>(&stored);
      const Ref<NSManagedObjectID> id = s && resolver ? resolver(*s) : nullptr;
      if (!id) return failDecode(error, type, u"not the URI of a known object"_qs);
      value = id;
      return true;
    }
    case NSURIAttributeType: {
      const auto* s = std::get_if<QString>(&stored);
      const Ref<NSURL> url = s ? NSURL::URLWithString(*s) : nullptr;
      if (!url) return failDecode(error, type, u"not a URL"_qs);
      value = url;
      return true;
    }
    case NSTransformableAttributeType:
    case NSUndefinedAttributeType:
    case NSCompositeAttributeType:
      break;
  }
  return failDecode(error, type, u"the type is not stored"_qs);
}
