// NSObject(HBExtensions) value types: finding a key's value type, formatting, parsing and
// bulk assignment, through a small value type that has a formatter.
#include "HBFoundation/Extensions/NSObject-HBExtensions.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/ValueTypes/HBDateTimeValueType.h"
#include "HBFoundation/ValueTypes/HBDoubleValueType.h"
#include "HBFoundation/ValueTypes/HBIntegerValueType.h"
#include "HBFoundation/ValueTypes/HBPListCoding.h"
#include "HBFoundation/ValueTypes/HBStringValueType.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Writes integers as "#n" and reads them back; anything else fails with a description.
class HashFormatter : public NSFormatter {
  HB_OBJECT(HashFormatter, NSFormatter)
public:
  QString stringForObjectValue(const Id& value) override {
    return value ? u"#"_qs + QString::number(NS::unbox<int64_t>(value)) : QString();
  }
  bool getObjectValueForStringErrorDescription(Id* value, const QString& string, QString* errorDescription) override {
    bool ok = false;
    const int64_t n = string.startsWith(u'#') ? string.mid(1).toLongLong(&ok) : 0;
    if (!ok) {
      if (errorDescription) *errorDescription = u"not a hash number"_qs;
      return false;
    }
    if (value) *value = NSNumber::numberWithInteger(n);
    return true;
  }

protected:
  HashFormatter() = default;
};
HB_IMPLEMENT_CLASS(HashFormatter, NSFormatter) {}

class HashValueType : public HBIntegerValueType {
  HB_OBJECT(HashValueType, HBIntegerValueType)
protected:
  HashValueType() = default;
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>&,
                                                                 const Ref<NSDictionary>&, const Id&,
                                                                 const QString&) override {
    return HashFormatter::alloc();
  }
};
HB_IMPLEMENT_CLASS(HashValueType, HBIntegerValueType) {}

// A value made from a property list of two strings; strings themselves go through parsing.
class Pair : public NSObject, virtual public HBPListCoding {
  HB_OBJECT(Pair, NSObject)
public:
  Id initWithPListContextError(const Id& pList, const Id&, Ref<NSError>* error) override {
    const Ref<NSArray> parts = pList.as<NSArray>();
    if (!parts || parts->count() != 2) {
      if (error) *error = NSError::errorWithDomainCodeUserInfo(u"pair"_qs, 1, nullptr);
      return nullptr;
    }
    text = parts->componentsJoinedByString(u"+"_qs);
    return this;
  }
  Id pListRepresentationWithOptionsContext(const Ref<NSDictionary>&, const Id&) override { return Id(text); }
  QString description() const override { return text; }
  QString text;

protected:
  Pair() = default;
};
HB_IMPLEMENT_CLASS(Pair, NSObject) { b.adopts(HBPListCoding::protocolObject()); }

class PairValueType : public HBValueType {
  HB_OBJECT(PairValueType, HBValueType)
public:
  NSClass* valueClass() override { return Pair::classObject(); }

protected:
  PairValueType() = default;
};
HB_IMPLEMENT_CLASS(PairValueType, HBValueType) {}

// count: the hash type (instance operation); label: strings (class operation); pair and
// when: other classes; note: no value type.
class Sheet : public NSObject {
  HB_OBJECT(Sheet, NSObject)
public:
  struct ClassMethods : NSObject::ClassMethods {
    Ref<HBValueType> labelValueType() { return meta<HBStringValueType>().valueType(); }
  };
  HB_PROPERTY(int64_t, "count", count, setCount)
  HB_PROPERTY(QString, "label", label, setLabel)
  HB_PROPERTY(Id, "pair", pair, setPair)
  HB_PROPERTY(Id, "when", when, setWhen)
  HB_PROPERTY(QString, "note", note, setNote)
  HB_PROPERTY(Ref<Sheet>, "next", next, setNext)
  Ref<HBValueType> countValueType() { return meta<HashValueType>().valueType(); }
  Ref<HBValueType> pairValueType() { return meta<PairValueType>().valueType(); }
  Ref<HBValueType> whenValueType() { return meta<HBDateTimeValueType>().valueType(); }

protected:
  Sheet() = default;
};
HB_IMPLEMENT_CLASS(Sheet, NSObject) {
  b.property("count", &Sheet::count, &Sheet::setCount);
  b.property("label", &Sheet::label, &Sheet::setLabel);
  b.property("pair", &Sheet::pair, &Sheet::setPair);
  b.property("when", &Sheet::when, &Sheet::setWhen);
  b.property("note", &Sheet::note, &Sheet::setNote);
  b.property("next", &Sheet::next, &Sheet::setNext);
  HB_METHOD(b, "countValueType", Sheet, countValueType);
  HB_METHOD(b, "pairValueType", Sheet, pairValueType);
  HB_METHOD(b, "whenValueType", Sheet, whenValueType);
  HB_CLASS_METHOD(b, "labelValueType", Sheet, labelValueType);
}

TEST(NSObjectHBExtensionsValueTypes, FindsTheValueTypeOfAKeyOrPath) {
  const Ref<Sheet> sheet = Sheet::alloc();
  EXPECT_EQ(sheet->valueTypeForKey(u"count"_qs), meta<HashValueType>().valueType());
  EXPECT_EQ(sheet->valueTypeForKey(u"label"_qs), meta<HBStringValueType>().valueType());  // class-level
  EXPECT_EQ(meta<Sheet>().valueTypeForKey(u"label"_qs), meta<HBStringValueType>().valueType());
  EXPECT_FALSE(meta<Sheet>().valueTypeForKey(u"count"_qs));  // instance operations are not class-level
  EXPECT_FALSE(sheet->valueTypeForKey(u"note"_qs));
  EXPECT_FALSE(sheet->valueTypeForKeyPath(u"next.count"_qs));  // nil on the way
  sheet->setNext(Sheet::alloc());
  EXPECT_EQ(sheet->valueTypeForKeyPath(u"next.count"_qs), meta<HashValueType>().valueType());
  EXPECT_FALSE(sheet->valueTypeForKeyPath(u"noSuchKey.count"_qs));  // tolerant: no exception
}

TEST(NSObjectHBExtensionsValueTypes, DefaultValueTypesByValueClass) {
  struct Row {
    const char* name;
    NSClass* valueClass;
    Ref<HBValueType> expected;
  };
  const Row rows[] = {
      {"Date", NSDate::classObject(), meta<HBDateTimeValueType>().valueType()},
      {"String", NSString::classObject(), meta<HBStringValueType>().valueType()},
      {"MutableString", NSMutableString::classObject(), meta<HBStringValueType>().valueType()},
      {"Number", NSNumber::classObject(), meta<HBDoubleValueType>().valueType()},
      {"Other", Sheet::classObject(), nullptr},
      {"None", nullptr, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(NSObject::defaultValueTypeForValueClassProperty(row.valueClass, nullptr), row.expected);
  }
}

TEST(NSObjectHBExtensionsValueTypes, FormatsAndParsesThroughTheFormatter) {
  const Ref<Sheet> sheet = Sheet::alloc();
  sheet->setCount(42);
  sheet->setNote(u"plain"_qs);
  EXPECT_EQ(sheet->formattedValueForKeyContextOptions(u"count"_qs, nullptr, nullptr), u"#42"_qs);
  EXPECT_EQ(sheet->formattedValueForKeyContextOptions(u"note"_qs, nullptr, nullptr), u"plain"_qs);  // description
  sheet->setLabel(u"tag"_qs);
  EXPECT_EQ(sheet->formattedValueForKeyContextOptions(u"label"_qs, nullptr, nullptr), u"tag"_qs);
  // The string formatter shows a value of another class by its description.
  EXPECT_EQ(meta<Sheet>().formattedValueForKeyContextOptions(NSNumber::numberWithInteger(7), u"label"_qs, nullptr,
                                                             nullptr),
            u"7"_qs);

  Ref<NSError> error;
  EXPECT_TRUE(sheet->setStringValueForKeyContextOptionsError(u"#7"_qs, u"count"_qs, nullptr, nullptr, &error));
  EXPECT_EQ(sheet->count(), 7);
  EXPECT_FALSE(sheet->setStringValueForKeyContextOptionsError(u"seven"_qs, u"count"_qs, nullptr, nullptr, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), NSCocoaErrorDomain.string());
  EXPECT_EQ(error->code(), 2048);
  EXPECT_EQ(error->localizedDescription(), u"not a hash number"_qs);
  EXPECT_EQ(sheet->count(), 7);
  Id parsed;
  EXPECT_FALSE(sheet->valueForKeyFromFormattedStringContextOptionsError(&parsed, u"note"_qs, u"x"_qs, nullptr,
                                                                        nullptr, nullptr));  // no value type
}

TEST(NSObjectHBExtensionsValueTypes, BulkAssignmentByValueType) {
  struct Row {
    const char* name;
    const char* key;
    Id value;
    int64_t errorCode;  // 0: succeeds
    const char* shown;  // the key's value as text afterwards
  };
  const Row rows[] = {
      {"ParsedString", "count", Id(u"#12"_qs), 0, "12"},
      {"UnparsableString", "count", Id(u"twelve"_qs), 2048, "0"},
      {"StringThroughTheStringFormatter", "label", Id(u"text"_qs), 0, "text"},
      {"PListCoded", "pair", NSArray::of({Id(u"a"_qs), Id(u"b"_qs)}), 0, "a+b"},
      {"PListCodingFails", "pair", NSArray::of({Id(u"abc"_qs)}), 1, "(null)"},
      {"StringForPListClassIsParsed", "pair", Id(u"a+b"_qs), 33, "(null)"},  // no formatter
      {"OfTheValueClass", "when", NSDate::dateWithTimeIntervalSinceReferenceDate(0), 0, nullptr},
      {"WrongClass", "when", NSNumber::numberWithInteger(3), 33, "(null)"},
      {"UnknownKey", "note", NSNumber::numberWithInteger(1), 33, "(null)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<Sheet> sheet = Sheet::alloc();
    const QString key = QString::fromUtf8(row.key);
    Ref<NSError> error;
    const bool ok = sheet->applyAttributeValuesFromDictionaryContextOptionsError(NSDictionary::of({{Id(key), row.value}}),
                                                                                  nullptr, nullptr, &error);
    EXPECT_EQ(ok, row.errorCode == 0);
    if (row.errorCode) {
      ASSERT_TRUE(error);
      EXPECT_EQ(error->code(), row.errorCode);
    }
    if (row.shown) {
      EXPECT_EQ(NS::description(sheet->valueForKey(key)), QString::fromUtf8(row.shown));
    }
  }
}

TEST(NSObjectHBExtensionsValueTypes, UnknownAttributeNamesClassKeyAndPlace) {
  const Ref<Sheet> sheet = Sheet::alloc();
  Ref<NSError> error;
  EXPECT_FALSE(sheet->applyAttributeValuesFromDictionaryContextOptionsError(
      NSDictionary::of({{Id(u"note"_qs), Id(u"x"_qs)}}), nullptr, nullptr, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), HBErrorDomain.string());
  EXPECT_EQ(error->localizedDescription(), u"Sheet unknown attribute 'note'"_qs);
  EXPECT_TRUE(NS::description(error->userInfo()->objectForKey(HBErrorOriginErrorKey.string()))
                  .contains(u"NSObject-HBExtensions-ValueTypes.cpp:"_qs));
  EXPECT_TRUE(sheet->note().isNull());  // nothing set for that key
  EXPECT_TRUE(sheet->applyAttributeValuesFromDictionaryContextOptionsError(nullptr, nullptr, nullptr, &error));
}

}  // namespace
