// RowCodec: each attribute type's stored form, the round trip, and what is refused.
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"
#include "HBFoundation/Platform/ObjectGraph/RowCodec-Internal.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDecimalNumber.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Foundation/NSUUID.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using objectgraph::RowCodec;
using objectgraph::StoredValue;

std::string describe(const StoredValue& v) {
  if (std::holds_alternative<std::monostate>(v)) return "NULL";
  if (const auto* i = std::get_if<int64_t>(&v)) return "INTEGER " + std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) return "REAL " + QString::number(*d, 'g', 17).toStdString();
  if (const auto* s = std::get_if<QString>(&v)) return "TEXT " + s->toStdString();
  return "BLOB " + std::get<QByteArray>(v).toHex().toStdString();
}

TEST(RowCodec, EachTypeStoresItsFormAndReadsBackAnEqualValue) {
  uint8_t uuidBytes[16];
  for (int i = 0; i < 16; ++i) uuidBytes[i] = uint8_t(0xF0 - i);
  struct Row {
    const char* name;
    NSAttributeType type;
    Id value;
    StoredValue stored;
    Id readBack;  // nil: the value itself
  };
  const Row rows[] = {
      {"Nil", NSStringAttributeType, nullptr, std::monostate(), nullptr},
      {"Integer16", NSInteger16AttributeType, NSNumber::numberWithInt(-7), int64_t(-7), nullptr},
      {"Integer32", NSInteger32AttributeType, NSNumber::numberWithInt(100000), int64_t(100000), nullptr},
      {"Integer64Max", NSInteger64AttributeType, NSNumber::numberWithLongLong(INT64_MAX), int64_t(INT64_MAX), nullptr},
      // Exact text: a double would keep about 16 of these 22 digits.
      {"DecimalExact", NSDecimalAttributeType, NSDecimalNumber::decimalNumberWithString(u"1234567890.123456789012"_qs),
       u"1234567890.123456789012"_qs, nullptr},
      {"DecimalTrailingZeros", NSDecimalAttributeType, NSDecimalNumber::decimalNumberWithString(u"12.50"_qs),
       u"12.5"_qs, nullptr},
      {"DecimalFromPlainNumber", NSDecimalAttributeType, NSNumber::numberWithInt(3), u"3"_qs,
       NSDecimalNumber::decimalNumberWithString(u"3"_qs)},
      {"Double", NSDoubleAttributeType, NSNumber::numberWithDouble(0.1), 0.1, nullptr},
      // Rounded to single precision when stored.
      {"Float", NSFloatAttributeType, NSNumber::numberWithDouble(0.1), double(0.1f),
       NSNumber::numberWithDouble(double(0.1f))},
      {"String", NSStringAttributeType, Id(u"Gr\u00fc\u00dfe \U0001F600"_qs), u"Gr\u00fc\u00dfe \U0001F600"_qs, nullptr},
      {"EmptyString", NSStringAttributeType, Id(u""_qs), u""_qs, nullptr},
      {"BooleanTrue", NSBooleanAttributeType, NSNumber::yes(), int64_t(1), nullptr},
      {"BooleanFromInteger", NSBooleanAttributeType, NSNumber::numberWithInt(5), int64_t(1), NSNumber::yes()},
      {"BooleanFalse", NSBooleanAttributeType, NSNumber::no(), int64_t(0), nullptr},
      // Seconds since 2001-01-01 UTC.
      {"Date", NSDateAttributeType, NSDate::dateWithTimeIntervalSince1970(978307200.0 + 86400.5), 86400.5, nullptr},
      {"DateBefore2001", NSDateAttributeType, NSDate::dateWithTimeIntervalSinceReferenceDate(-1.25), -1.25, nullptr},
      {"Binary", NSBinaryDataAttributeType, NSData::dataWithData(QByteArray("\0\1\2", 3)), QByteArray("\0\1\2", 3),
       nullptr},
      {"EmptyBinary", NSBinaryDataAttributeType, NSData::dataWithData(QByteArray("")), QByteArray(""), nullptr},
      {"UUID", NSUUIDAttributeType, NSUUID::alloc()->initWithUUIDBytes(uuidBytes),
       QByteArray(reinterpret_cast<const char*>(uuidBytes), 16), nullptr},
      {"URI", NSURIAttributeType, NSURL::URLWithString(u"https://example.org/a%20b?q=1"_qs),
       u"https://example.org/a%20b?q=1"_qs, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StoredValue stored;
    Ref<NSError> error;
    ASSERT_TRUE(RowCodec::encode(row.type, row.value, stored, &error)) << NS::description(error).toStdString();
    EXPECT_EQ(describe(stored), describe(row.stored));
    Id decoded;
    ASSERT_TRUE(RowCodec::decode(row.type, stored, decoded, &error)) << NS::description(error).toStdString();
    const Id expected = row.readBack ? row.readBack : row.value;
    EXPECT_TRUE(NS::isEqual(decoded, expected)) << NS::description(decoded).toStdString();
    if (expected) {
      EXPECT_EQ(decoded->class_(), expected->class_()) << decoded->className().toStdString();
    }
  }
}

// SQLite's NUMERIC affinity turns decimal text with few digits into INTEGER or REAL, and
// files written by others may hold a number where text is expected.
TEST(RowCodec, ReadsWhatColumnAffinityMadeOfTheStoredValue) {
  struct Row {
    const char* name;
    NSAttributeType type;
    StoredValue stored;
    Id expected;
  };
  const Row rows[] = {
      {"DecimalAsInteger", NSDecimalAttributeType, int64_t(12), NSDecimalNumber::decimalNumberWithString(u"12"_qs)},
      {"DecimalAsReal", NSDecimalAttributeType, 2.5, NSDecimalNumber::decimalNumberWithString(u"2.5"_qs)},
      {"IntegerAsText", NSInteger64AttributeType, u"42"_qs, NSNumber::numberWithInt(42)},
      {"IntegerAsIntegralReal", NSInteger32AttributeType, 3.0, NSNumber::numberWithInt(3)},
      {"DoubleAsInteger", NSDoubleAttributeType, int64_t(2), NSNumber::numberWithDouble(2.0)},
      {"DateAsInteger", NSDateAttributeType, int64_t(60), NSDate::dateWithTimeIntervalSinceReferenceDate(60)},
      {"StringAsReal", NSStringAttributeType, 0.1, Id(u"0.1"_qs)},  // the shortest text of the double
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Id decoded;
    ASSERT_TRUE(RowCodec::decode(row.type, row.stored, decoded, nullptr));
    EXPECT_TRUE(NS::isEqual(decoded, row.expected)) << NS::description(decoded).toStdString();
  }
}

TEST(RowCodec, ValuesOfTheWrongClassFailValidation) {
  struct Row {
    const char* name;
    NSAttributeType type;
    Id value;
  };
  const Row rows[] = {
      {"StringForInteger", NSInteger64AttributeType, Id(u"1"_qs)},
      {"NumberForString", NSStringAttributeType, NSNumber::numberWithInt(1)},
      {"NumberForDate", NSDateAttributeType, NSNumber::numberWithInt(1)},
      {"StringForUUID", NSUUIDAttributeType, Id(u"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9"_qs)},
      {"StringForURI", NSURIAttributeType, Id(u"https://example.org"_qs)},
      {"DataForString", NSStringAttributeType, NSData::dataWithData(QByteArray("x"))},
      // Transformables go through their transformer, never through the codec.
      {"Transformable", NSTransformableAttributeType, Id(u"x"_qs)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    StoredValue stored;
    Ref<NSError> error;
    EXPECT_FALSE(RowCodec::encode(row.type, row.value, stored, &error, u"title"_qs));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), NSCocoaErrorDomain.string());
    EXPECT_EQ(error->code(), NSManagedObjectValidationError);
    EXPECT_EQ(NS::description(error->userInfo()->objectForKey(NSValidationKeyErrorKey.string())), u"title"_qs);
    EXPECT_TRUE(NS::isEqual(error->userInfo()->objectForKey(NSValidationValueErrorKey.string()), row.value));
  }
}

TEST(RowCodec, UnreadableStoredValuesAreReported) {
  struct Row {
    const char* name;
    NSAttributeType type;
    StoredValue stored;
  };
  const Row rows[] = {
      {"UUIDOfFifteenBytes", NSUUIDAttributeType, QByteArray(15, 'x')},
      {"IntegerFromWords", NSInteger64AttributeType, u"twelve"_qs},
      {"IntegerFromFraction", NSInteger64AttributeType, 1.5},
      {"DecimalFromWords", NSDecimalAttributeType, u"abc"_qs},
      {"DateFromBlob", NSDateAttributeType, QByteArray("x")},
      {"URIFromInteger", NSURIAttributeType, int64_t(3)},
      {"ObjectIDWithoutResolver", NSObjectIDAttributeType, u"x-coredata://S/Event/p1"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Id decoded;
    Ref<NSError> error;
    EXPECT_FALSE(RowCodec::decode(row.type, row.stored, decoded, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileReadCorruptFileError);
  }
}

TEST(RowCodec, ObjectIDsTravelAsTheirURIAndOnlyPermanentOnes) {
  objectgraph::ModelBuilder b;
  b.entity(u"Event"_qs).attribute(u"date"_qs, NSDateAttributeType);
  const Ref<NSManagedObjectModel> model = b.build();
  ASSERT_TRUE(model);
  const Id store = NSString::stringWithString(u"store"_qs);
  const Ref<NSManagedObjectID> id =
      objectgraph::ObjectIDFactory::permanentID(model->entityNamed(u"Event"_qs), store, u"S"_qs, 5);
  StoredValue stored;
  ASSERT_TRUE(RowCodec::encode(NSObjectIDAttributeType, id, stored, nullptr));
  EXPECT_EQ(describe(stored), "TEXT x-coredata://S/Event/p5");
  Id decoded;
  const objectgraph::ObjectIDResolver resolver = [&](const QString& uri) {
    return uri == id->URIString() ? id : nullptr;
  };
  ASSERT_TRUE(RowCodec::decode(NSObjectIDAttributeType, stored, decoded, nullptr, resolver));
  EXPECT_EQ(decoded, Id(id));
  EXPECT_FALSE(RowCodec::decode(NSObjectIDAttributeType, StoredValue(u"x-coredata://S/Event/p6"_qs), decoded,
                                nullptr, resolver));
  // A temporary ID names no row another process could find.
  Ref<NSError> error;
  EXPECT_FALSE(RowCodec::encode(NSObjectIDAttributeType,
                                objectgraph::ObjectIDFactory::temporaryID(model->entityNamed(u"Event"_qs), store),
                                stored, &error));
  EXPECT_EQ(error->code(), NSManagedObjectValidationError);
}

TEST(RowCodec, ColumnTypesFollowTheStoredForms) {
  EXPECT_EQ(RowCodec::columnTypeForAttributeType(NSInteger16AttributeType), u"INTEGER"_qs);
  EXPECT_EQ(RowCodec::columnTypeForAttributeType(NSBooleanAttributeType), u"INTEGER"_qs);
  EXPECT_EQ(RowCodec::columnTypeForAttributeType(NSDecimalAttributeType), u"NUMERIC"_qs);
  EXPECT_EQ(RowCodec::columnTypeForAttributeType(NSDateAttributeType), u"REAL"_qs);
  EXPECT_EQ(RowCodec::columnTypeForAttributeType(NSURIAttributeType), u"TEXT"_qs);
  EXPECT_EQ(RowCodec::columnTypeForAttributeType(NSObjectIDAttributeType), u"TEXT"_qs);
  EXPECT_EQ(RowCodec::columnTypeForAttributeType(NSUUIDAttributeType), u"BLOB"_qs);
  EXPECT_TRUE(RowCodec::columnTypeForAttributeType(NSUndefinedAttributeType).isNull());
}

}  // namespace
