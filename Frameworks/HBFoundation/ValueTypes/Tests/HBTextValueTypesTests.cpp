// The text, address and object value types: their value classes and shared formatters, typed
// text read in English and German contexts (good and bad), string order and conversion,
// package URLs, predicates in the custom format, media that cannot be typed, and array types
// with an item class.
#include "HBFoundation/ValueTypes/HBArrayValueType.h"
#include "HBFoundation/ValueTypes/HBAttributedStringValueType.h"
#include "HBFoundation/ValueTypes/HBDataValueType.h"
#include "HBFoundation/ValueTypes/HBDictionaryValueType.h"
#include "HBFoundation/ValueTypes/HBDoubleValueType.h"
#include "HBFoundation/ValueTypes/HBFileValueType.h"
#include "HBFoundation/ValueTypes/HBFullAttributedStringValueType.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBLongFullAttributedStringValueType.h"
#include "HBFoundation/ValueTypes/HBMediaValueType.h"
#include "HBFoundation/ValueTypes/HBPredicateValueType.h"
#include "HBFoundation/ValueTypes/HBStringValueType.h"
#include "HBFoundation/ValueTypes/HBURLStringValueType.h"
#include "HBFoundation/ValueTypes/HBURLValueType.h"
#include "HBFoundation/ValueTypes/HBVersion.h"

#include "HBFoundation/Files/HBFileWrapper.h"
#include "HBFoundation/Files/HBMediaDescription.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSAttributedString.h"
#include "HBFoundation/Platform/Foundation/NSComparisonPredicate.h"
#include "HBFoundation/Platform/Foundation/NSData.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSExpression.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

ProtoRef<HBValueTypeContext> locality(const char* locale, const char* language) {
  return ProtoRef<HBValueTypeContext>(HBLocality::alloc()->initWithLocaleIdentifierLanguage(
      QString::fromUtf8(locale), QString::fromUtf8(language)));
}

// The contexts in which typed text is read: the shared formatters must not depend on them.
struct Context {
  const char* name;
  ProtoRef<HBValueTypeContext> context;
};
std::vector<Context> contexts() {
  return {{"none", nullptr}, {"en_US", locality("en_US", "en")}, {"de_DE", locality("de_DE", "de")}};
}

TEST(HBTextValueTypes, ValueClassesFormattersAndPropertyLists) {
  struct Row {
    const char* name;
    Ref<HBValueType> type;
    NSClass* valueClass;
    bool hasFormatter;
    bool inPLists;
  };
  const Row rows[] = {
      {"String", meta<HBStringValueType>().valueType(), NSString::classObject(), true, true},
      {"URLString", meta<HBURLStringValueType>().valueType(), NSString::classObject(), true, true},
      {"URL", meta<HBURLValueType>().valueType(), NSURL::classObject(), true, false},
      {"AttributedString", meta<HBAttributedStringValueType>().valueType(), NSAttributedString::classObject(),
       true, false},
      {"FullAttributedString", meta<HBFullAttributedStringValueType>().valueType(),
       NSAttributedString::classObject(), true, false},
      {"LongFullAttributedString", meta<HBLongFullAttributedStringValueType>().valueType(),
       NSAttributedString::classObject(), true, false},
      {"Predicate", meta<HBPredicateValueType>().valueType(), NSPredicate::classObject(), true, false},
      {"Media", meta<HBMediaValueType>().valueType(), HBMediaDescription::classObject(), true, false},
      {"Data", meta<HBDataValueType>().valueType(), NSData::classObject(), false, true},
      {"File", meta<HBFileValueType>().valueType(), HBFileWrapper::classObject(), false, false},
      {"Dictionary", meta<HBDictionaryValueType>().valueType(), NSDictionary::classObject(), false, true},
      {"Array", meta<HBArrayValueType>().valueType(), NSArray::classObject(), false, true},
  };
  const ProtoRef<HBValueTypeContext> german = locality("de_DE", "de");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(row.type);
    // Configuration names the class; its shared instance is then used.
    const NSClass* named = NSClassFromString(u"HB"_qs + QString::fromUtf8(row.name) + u"ValueType"_qs);
    EXPECT_EQ(named, row.type->class_());
    EXPECT_EQ(row.type->valueClass(), row.valueClass);
    EXPECT_EQ(row.type->isSupportedByPLists(), row.inPLists);
    EXPECT_FALSE(
        row.type->formatterCacheKeyForContextOptionsObjectKeyPath(german, nullptr, nullptr, QString()));
    const Ref<NSFormatter> plain = row.type->formatterForContext(nullptr);
    EXPECT_EQ(bool(plain), row.hasFormatter);
    if (!plain) continue;
    // One shared formatter, whatever the context and options.
    const Ref<NSDictionary> importExport =
        NSDictionary::of({{HBValueTypeFormatterForImportExportKey.string(), NSNumber::yes()}});
    EXPECT_EQ(
        row.type->formatterForContextOptionsObjectKeyPath(german, importExport, nullptr, QString()).get(),
        plain.get());
  }
  // The full forms add nothing; their class is what callers test.
  EXPECT_TRUE(meta<HBLongFullAttributedStringValueType>().valueType()->isKindOfClass(
      HBFullAttributedStringValueType::classObject()));
  EXPECT_FALSE(meta<HBAttributedStringValueType>().valueType()->isKindOfClass(
      HBFullAttributedStringValueType::classObject()));
}

TEST(HBTextValueTypes, StringsReadBackAsTyped) {
  const Ref<HBValueType> type = meta<HBStringValueType>().valueType();
  const char* texts[] = {"Typical String", "", "  spaced  ", "1.234,5", "{HBVersion:8.1}"};
  for (const Context& context : contexts()) {
    SCOPED_TRACE(context.name);
    const Ref<NSFormatter> formatter = type->formatterForContext(context.context);
    for (const char* text : texts) {
      Id value;
      ASSERT_TRUE(formatter->getObjectValueForStringError(&value, QString::fromUtf8(text), nullptr)) << text;
      EXPECT_TRUE(NS::isEqual(value, Id(QString::fromUtf8(text)))) << text;
      EXPECT_EQ(formatter->stringForObjectValue(value), QString::fromUtf8(text));
    }
  }
  // A value of another class, which a string property should not hold, shows by its description.
  EXPECT_EQ(type->formatterForContext(nullptr)->stringForObjectValue(NSNumber::numberWithDouble(2.5)), u"2.5"_qs);
  EXPECT_EQ(type->compareValueWithValueContext(NSNumber::numberWithInt(10), Id(u"9"_qs), locality("de_DE", "de")),
            NSOrderedAscending);
  EXPECT_TRUE(NS::isEqual(type->typicalValueInContext(nullptr), Id(u"Typical String"_qs)));
  const Id address = meta<HBURLStringValueType>().valueType()->typicalValueInContext(nullptr);
  EXPECT_TRUE(NSURL::URLWithString(Boxing<QString>::unbox(address)));
}

TEST(HBTextValueTypes, StringConversionGoesThroughTheSourceTypesText) {
  const Ref<HBValueType> strings = meta<HBStringValueType>().valueType();
  const Ref<HBValueType> numbers = meta<HBDoubleValueType>().valueType();
  Id value;
  // The number type's text of 3, not the number's description.
  ASSERT_TRUE(strings->valueContextObjectFromValueWithTypeContextObjectError(
      &value, nullptr, nullptr, NSNumber::numberWithDouble(3), numbers, nullptr, nullptr, nullptr));
  EXPECT_TRUE(NS::isEqual(value, Id(u"3"_qs))) << NS::description(value).toStdString();
  // Without a type, the description; no value stays no value.
  ASSERT_TRUE(strings->valueContextObjectFromValueWithTypeContextObjectError(
      &value, nullptr, nullptr, NSNumber::numberWithDouble(2.5), nullptr, nullptr, nullptr, nullptr));
  EXPECT_TRUE(NS::isEqual(value, Id(u"2.5"_qs)));
  ASSERT_TRUE(strings->valueContextObjectFromValueWithTypeContextObjectError(
      &value, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(value);
  // A web-address string is a string: taken as it is.
  ASSERT_TRUE(meta<HBURLStringValueType>().valueType()->valueContextObjectFromValueWithTypeContextObjectError(
      &value, nullptr, nullptr, Id(u"x y"_qs), strings, nullptr, nullptr, nullptr));
  EXPECT_TRUE(NS::isEqual(value, Id(u"x y"_qs)));
}

TEST(HBTextValueTypes, StringsSortInTheLocalesOrderBeforeNoValue) {
  const Ref<HBValueType> type = meta<HBStringValueType>().valueType();
  struct Row {
    const char* name;
    ProtoRef<HBValueTypeContext> context;
    std::vector<const char*> expected;  // nullptr: no value
  };
  const Row rows[] = {
      // Case counts the way the locale orders letters: small before capital.
      {"English", locality("en_US", "en"), {"a", "ä", "b", "B", "z", nullptr}},
      {"German", locality("de_DE", "de"), {"a", "ä", "b", "B", "z", nullptr}},
      // Swedish letters ä after z: the order is the locale's, not the language's.
      {"Swedish", locality("sv_SE", "en"), {"a", "b", "B", "z", "ä", nullptr}},
      // Without a locality, UTF-16 order: capitals first.
      {"NoLocality", nullptr, {"B", "a", "b", "z", "ä", nullptr}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<Id> values = {Id(u"b"_qs), Id(), Id(u"z"_qs), Id(u"ä"_qs), Id(u"B"_qs), Id(u"a"_qs)};
    std::stable_sort(values.begin(), values.end(), [&](const Id& a, const Id& b) {
      return type->compareValueWithValueContext(a, b, row.context) == NSOrderedAscending;
    });
    ASSERT_EQ(values.size(), row.expected.size());
    for (size_t i = 0; i < values.size(); ++i) {
      if (!row.expected[i]) {
        EXPECT_FALSE(values[i]) << i;
      } else {
        EXPECT_TRUE(NS::isEqual(values[i], Id(QString::fromUtf8(row.expected[i]))))
            << i << ": " << NS::description(values[i]).toStdString();
      }
    }
  }
  EXPECT_EQ(type->compareValueWithValueContext(nullptr, nullptr, nullptr), NSOrderedSame);
}

TEST(HBTextValueTypes, StringOrderIgnoresACompareBlock) {
  const Ref<HBStringValueType> type =
      HBStringValueType::alloc()
          ->initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
              QString(), 0, nullptr,
              [](const ProtoRef<HBValueTypeContext>&, const Id&, const Id&) { return NSOrderedDescending; })
          .as<HBStringValueType>();
  ASSERT_TRUE(type);
  EXPECT_EQ(type->compareValueWithValueContext(Id(u"a"_qs), Id(u"b"_qs), nullptr), NSOrderedAscending);
}

TEST(HBTextValueTypes, URLsFromTypedText) {
  const Ref<HBValueType> type = meta<HBURLValueType>().valueType();
  struct Row {
    const char* text;
    const char* expected;  // nullptr: no value
  };
  const Row rows[] = {
      {"https://example.org/a?b=1#c", "https://example.org/a?b=1#c"},
      {"mailto:someone@example.org", "mailto:someone@example.org"},
      {"file:///tmp/Folder/", "file:///tmp/Folder/"},
      {"", nullptr},
      {"http://exa mple.org", nullptr},  // a space is outside the URL alphabet
      {"http://[::1", nullptr},
      {"1,5", "1,5"},  // a relative reference is a URL too
  };
  for (const Context& context : contexts()) {
    SCOPED_TRACE(context.name);
    const Ref<NSFormatter> formatter = type->formatterForContext(context.context);
    for (const Row& row : rows) {
      SCOPED_TRACE(row.text);
      Id value = Id(u"stale"_qs);
      Ref<NSError> error;
      ASSERT_TRUE(formatter->getObjectValueForStringError(&value, QString::fromUtf8(row.text), &error));
      EXPECT_FALSE(error);
      if (!row.expected) {
        EXPECT_FALSE(value);
        continue;
      }
      ASSERT_TRUE(value.as<NSURL>());
      EXPECT_EQ(formatter->stringForObjectValue(value), QString::fromUtf8(row.expected));
    }
  }
}

TEST(HBTextValueTypes, PackageURLsShowWithoutTheirTrailingSlash) {
  const Ref<NSFormatter> formatter = meta<HBURLValueType>().valueType()->formatterForContext(nullptr);
  // "rtfd" is a package type of the registry; a folder without a package extension is not.
  EXPECT_EQ(formatter->stringForObjectValue(NSURL::fileURLWithPathIsDirectory(u"/tmp/Notes.rtfd"_qs, true)),
            u"file:///tmp/Notes.rtfd"_qs);
  EXPECT_EQ(formatter->stringForObjectValue(NSURL::fileURLWithPathIsDirectory(u"/tmp/Notes"_qs, true)),
            u"file:///tmp/Notes/"_qs);
  EXPECT_EQ(formatter->stringForObjectValue(NSURL::URLWithString(u"https://example.org/docs/"_qs)),
            u"https://example.org/docs/"_qs);
  EXPECT_TRUE(formatter->stringForObjectValue(nullptr).isNull());
}

TEST(HBTextValueTypes, AttributedStringsShowTheirCharactersAndReadBackPlain) {
  const Ref<HBValueType> type = meta<HBFullAttributedStringValueType>().valueType();
  const Ref<NSFormatter> formatter = type->formatterForContext(locality("de_DE", "de"));
  const Ref<NSAttributedString> rich = NSAttributedString::alloc()->initWithStringAttributes(
      u"Fett"_qs, NSDictionary::of({{Id(u"bold"_qs), NSNumber::yes()}}));
  EXPECT_EQ(formatter->stringForObjectValue(rich), u"Fett"_qs);
  Id value;
  ASSERT_TRUE(formatter->getObjectValueForStringError(&value, u"Fett"_qs, nullptr));
  const Ref<NSAttributedString> plain = value.as<NSAttributedString>();
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->string(), u"Fett"_qs);
  EXPECT_FALSE(plain->hasAttributes());
  value = Id(u"stale"_qs);
  ASSERT_TRUE(formatter->getObjectValueForStringError(&value, u""_qs, nullptr));
  EXPECT_FALSE(value);

  // The typical text is made once and shared.
  const Id typical = type->typicalValueInContext(nullptr);
  ASSERT_TRUE(typical.as<NSAttributedString>());
  EXPECT_EQ(typical.as<NSAttributedString>()->string(), u"A Typical String."_qs);
  EXPECT_FALSE(typical.as<NSAttributedString>()->hasAttributes());
  EXPECT_EQ(typical.get(),
            meta<HBAttributedStringValueType>().valueType()->typicalValueInContext(nullptr).get());
}

TEST(HBTextValueTypes, PredicatesReadFromTheCustomFormat) {
  const Ref<HBValueType> type = meta<HBPredicateValueType>().valueType();
  struct Row {
    const char* name;
    const char* text;
    bool accepted;
    const char* written;  // the text of the value read; nullptr: no value
  };
  const Row rows[] = {
      {"Comparison", "name == \"a\"", true, "name == \"a\""},
      {"Compound", "a == 1 AND (b == 2 OR c == 3)", true, "a == 1 AND (b == 2 OR c == 3)"},
      {"DecimalPointInAnyLocale", "amount > 1.5", true, "amount > 1.5"},
      {"NoText", "", true, nullptr},
      {"Unfinished", "name ==", false, nullptr},
      {"UnbalancedParenthesis", "(a == 1", false, nullptr},
      {"Garbage", "§$%&", false, nullptr},
      {"ValueMarker", "name == %@", false, nullptr},
      {"KeyMarker", "%K == 1", false, nullptr},
      {"UnknownPlaceholderClass", "start > {HBNoSuchClass:8.1}", false, nullptr},
      {"NumberPlaceholder", "amount > {NSNumber:2}", true, "amount > 2"},
      {"PlaceholderTextRefused", "start > {HBVersion:1.2.3.4.5}", false, nullptr},
      {"PlaceholderOfAClassNotMadeFromText", "items == {NSArray:1}", false, nullptr},
  };
  for (const Context& context : contexts()) {
    SCOPED_TRACE(context.name);
    const Ref<NSFormatter> formatter = type->formatterForContext(context.context);
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      Id value = Id(u"stale"_qs);
      Ref<NSError> error;
      const bool accepted =
          formatter->getObjectValueForStringError(&value, QString::fromUtf8(row.text), &error);
      ASSERT_EQ(accepted, row.accepted);
      if (!accepted) {
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), NSFormattingError);
        EXPECT_FALSE(error->localizedDescription().isEmpty());
        continue;
      }
      if (!row.written) {
        EXPECT_FALSE(value);
        continue;
      }
      ASSERT_TRUE(value.as<NSPredicate>());
      EXPECT_EQ(formatter->stringForObjectValue(value), QString::fromUtf8(row.written));
    }
  }
  // A placeholder becomes a typed value in the predicate.
  Id value;
  ASSERT_TRUE(type->formatterForContext(nullptr)->getObjectValueForStringError(
      &value, u"start > {HBVersion: 8.1}"_qs, nullptr));
  const Ref<NSComparisonPredicate> comparison = value.as<NSComparisonPredicate>();
  ASSERT_TRUE(comparison);
  const Ref<HBVersion> version = comparison->rightExpression()->constantValue().as<HBVersion>();
  ASSERT_TRUE(version);
  EXPECT_EQ(version->major(), 8);
  EXPECT_EQ(version->minor(), 1);
}

TEST(HBTextValueTypes, MediaShowByNameAndCannotBeTyped) {
  const Ref<HBValueType> type = meta<HBMediaValueType>().valueType();
  struct Row {
    const char* name;
    ProtoRef<HBValueTypeContext> context;
    const char* typicalName;
  };
  const Row rows[] = {
      {"English", locality("en_US", "en"), "Picture.jpg"},
      {"German", locality("de_DE", "de"), "Bild.jpg"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSArray> typical = type->typicalValuesInContext(row.context);
    ASSERT_EQ(NS::count(typical), 1u);
    const Ref<HBMediaDescription> media = typical->firstObject().as<HBMediaDescription>();
    ASSERT_TRUE(media);
    EXPECT_EQ(media->name().toStdString(), row.typicalName);
    EXPECT_EQ(media->size(), 128435u);
    EXPECT_EQ(media->digest().size(), 40);
    EXPECT_EQ(media->type(), u"public.jpeg"_qs);
    EXPECT_FALSE(media->created());
    EXPECT_FALSE(media->modified());
    EXPECT_FALSE(media->metadata());

    const Ref<NSFormatter> formatter = type->formatterForContext(row.context);
    EXPECT_EQ(formatter->stringForObjectValue(media).toStdString(), row.typicalName);
    Id value = Id(u"stale"_qs);
    QString description;
    EXPECT_FALSE(formatter->getObjectValueForStringErrorDescription(
        &value, QString::fromUtf8(row.typicalName), &description));
    EXPECT_TRUE(description.isNull());
    EXPECT_TRUE(NS::isEqual(value, Id(u"stale"_qs)));
  }
}

TEST(HBTextValueTypes, ArrayTypesKeepTheirItemClass) {
  const Ref<HBArrayValueType> shared = meta<HBArrayValueType>().valueType().as<HBArrayValueType>();
  ASSERT_TRUE(shared);
  EXPECT_FALSE(shared->itemClass());

  const Ref<HBArrayValueType> strings = HBArrayValueType::alloc()->initWithItemClass(NSString::classObject());
  EXPECT_EQ(strings->itemClass(), NSString::classObject());
  EXPECT_TRUE(strings->fallbackKeyPath().isNull());
  EXPECT_EQ(strings->valueCumulationMode(), 0);
  EXPECT_FALSE(strings->compareBlock());

  const Ref<HBArrayValueType> full =
      HBArrayValueType::alloc()
          ->initWithItemClassFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
              NSNumber::classObject(), u"parent.values"_qs, HBValueCumulationModeSum, nullptr,
              [](const ProtoRef<HBValueTypeContext>&, const Id&, const Id&) { return NSOrderedSame; });
  EXPECT_EQ(full->itemClass(), NSNumber::classObject());
  EXPECT_EQ(full->fallbackKeyPath(), u"parent.values"_qs);
  EXPECT_EQ(full->valueCumulationMode(), HBValueCumulationModeSum);
  EXPECT_TRUE(full->compareBlock());
  EXPECT_EQ(full->valueClass(), NSArray::classObject());
}

}  // namespace
