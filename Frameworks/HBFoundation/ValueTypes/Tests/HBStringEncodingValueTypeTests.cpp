// HBStringEncodingValueType: the seven encodings in order, their stored names, and their texts
// read back in English and German.
#include "HBFoundation/ValueTypes/HBStringEncodingValueType.h"

#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSStringEncoding.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

Ref<HBStringEncodingValueType> encodingType() {
  return meta<HBStringEncodingValueType>().valueType().as<HBStringEncodingValueType>();
}

ProtoRef<HBValueTypeContext> locality(const char* locale, const char* language) {
  return ProtoRef<HBValueTypeContext>(HBLocality::alloc()->initWithLocaleIdentifierLanguage(
      QString::fromUtf8(locale), QString::fromUtf8(language)));
}

TEST(HBStringEncodingValueType, OffersTheSevenEncodingsInOrder) {
  EXPECT_EQ(encodingType()->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, nullptr),
            HBPresetValuesModeExclusive);
  Ref<HBValueGroup> values;
  EXPECT_EQ(encodingType()->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, &values),
            HBPresetValuesModeExclusive);
  ASSERT_TRUE(values);
  const Ref<NSArray> deep = values->deepValues();
  const uint64_t expected[] = {30, 5, 9, 12, 15, 4, 10};
  ASSERT_EQ(deep->count(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(deep->objectAtIndex(i).as<NSNumber>()->unsignedLongLongValue(), expected[i]) << i;
  }
  EXPECT_EQ(encodingType()->localizationKeyPrefixForContext(nullptr), u"valueType.stringEncoding."_qs);
  EXPECT_EQ(encodingType()->valueClass(), NSNumber::classObject());
}

TEST(HBStringEncodingValueType, StoredNames) {
  EXPECT_EQ(
      encodingType()->unlocalizedNameForValue(NSNumber::numberWithUnsignedLongLong(NSUTF8StringEncoding)),
      u"utf-8"_qs);
  EXPECT_EQ(encodingType()->unlocalizedNameForValue(NSNumber::numberWithInt(30)), u"macintosh"_qs);
  EXPECT_TRUE(encodingType()->unlocalizedNameForValue(nullptr).isNull());  // no value has no name
  EXPECT_TRUE(
      encodingType()->unlocalizedNameForValue(NSNumber::numberWithInt(1)).isNull());  // ASCII is not offered
  Id value;
  ASSERT_TRUE(encodingType()->valueForUnlocalizedName(&value, u"utf-16"_qs));
  EXPECT_TRUE(NS::isEqual(value, NSNumber::numberWithInt(10)));
  EXPECT_FALSE(encodingType()->valueForUnlocalizedName(&value, u"UTF-16"_qs));  // case counts
  EXPECT_FALSE(encodingType()->valueForUnlocalizedName(&value, u"ascii"_qs));
}

TEST(HBStringEncodingValueType, TextsInTheContextsLanguage) {
  struct Row {
    const char* name;
    ProtoRef<HBValueTypeContext> context;
    Ref<NSDictionary> options;
    const char* latin2;  // the text of 9
    const char* typed;   // reads back as 10
  };
  const Ref<NSDictionary> importExport =
      NSDictionary::of({{HBValueTypeFormatterForImportExportKey.string(), NSNumber::yes()}});
  const Row rows[] = {
      {"English", locality("en_US", "en"), nullptr, "Central European (ISO Latin 2)", "Unicode (UTF-16)"},
      {"German", locality("de_DE", "de"), nullptr, "Mitteleuropäisch (ISO Latin 2)", "Unicode (UTF-16)"},
      {"GermanReadsTheStoredName", locality("de_DE", "de"), nullptr, "Mitteleuropäisch (ISO Latin 2)",
       "utf-16"},
      {"ImportExport", locality("de_DE", "de"), importExport, "iso-8859-2", "utf-16"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSFormatter> formatter =
        encodingType()->formatterForContextOptionsObjectKeyPath(row.context, row.options, nullptr, QString());
    ASSERT_TRUE(formatter);
    EXPECT_EQ(formatter->stringForObjectValue(NSNumber::numberWithInt(9)).toStdString(), row.latin2);
    Id value;
    ASSERT_TRUE(formatter->getObjectValueForStringError(&value, QString::fromUtf8(row.typed), nullptr));
    EXPECT_TRUE(NS::isEqual(value, NSNumber::numberWithInt(10)));
    // The empty text is no value, as for every enumeration.
    ASSERT_TRUE(formatter->getObjectValueForStringError(&value, u""_qs, nullptr));
    EXPECT_FALSE(value);
    for (const char* bad : {"utf-32", "Unicode", "UTF-8"}) {
      Ref<NSError> error;
      EXPECT_FALSE(formatter->getObjectValueForStringError(&value, QString::fromUtf8(bad), &error)) << bad;
      ASSERT_TRUE(error) << bad;
      EXPECT_EQ(error->code(), NSFormattingError);
    }
  }
}

}  // namespace
