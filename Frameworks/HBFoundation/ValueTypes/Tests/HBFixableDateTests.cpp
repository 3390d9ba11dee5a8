// Fixable dates and their value type: the flag through copies and arithmetic, exact and fuzzy
// equality, the XML form and its refusals, the fixed mark in English (United States) and
// German (Germany) texts, and conversion from other date types.
#include "HBFoundation/ValueTypes/HBFixableDate.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/ValueTypes/HBBlockFormatter.h"
#include "HBFoundation/ValueTypes/HBDateTimeValueType.h"
#include "HBFoundation/ValueTypes/HBFixableDateValueType.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSXMLDocument.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

// A type whose values are their own texts, to convert from through text.
class HBFixableDateTestsTextType : public HBValueType {
  HB_OBJECT(HBFixableDateTestsTextType, HBValueType)
public:
  Ref<NSFormatter> directFormatterForContextOptionsObjectKeyPath(const ProtoRef<HBValueTypeContext>&,
                                                                 const Ref<NSDictionary>&, const Id&,
                                                                 const QString&) override {
    return HBBlockFormatter::passThroughStringFormatter();
  }

protected:
  HBFixableDateTestsTextType() = default;
};
HB_IMPLEMENT_CLASS(HBFixableDateTestsTextType, HBValueType) {}

namespace {

const QString kNnbsp = QString(QChar(0x202F));  // ICU's space before AM and PM

double interval(const char* text) {
  QDateTime dateTime = QDateTime::fromString(QString::fromUtf8(text), Qt::ISODate);
  dateTime.setTimeZone(QTimeZone::utc());
  return double(dateTime.toMSecsSinceEpoch()) / 1000 - NSTimeIntervalSince1970;
}

Ref<HBFixableDate> fixable(const char* text, bool fixed) {
  return HBFixableDate::dateWithTimeIntervalSinceReferenceDateFixed(interval(text), fixed);
}

Ref<HBLocality> locality(const char* locale) {
  return HBLocality::alloc()->initWithLocaleIdentifierLanguage(QString::fromUtf8(locale), u"en"_qs);
}

Ref<NSDictionary> importExport() {
  return NSDictionary::of({{Id(HBValueTypeFormatterForImportExportKey.string()), NSNumber::yes()}});
}

Ref<NSDictionary> withoutTime() { return NSDictionary::of({{Id(u"timeFormat"_qs), Id(u"withoutTime"_qs)}}); }

Ref<HBValueType> fixableType() { return meta<HBFixableDateValueType>().valueType(); }

Ref<NSXMLElement> element(const char* xml) {
  return NSXMLDocument::alloc()->initWithXMLStringOptionsError(QString::fromUtf8(xml), NSXMLNodeOptionsNone, nullptr)->rootElement();
}

TEST(HBFixableDate, FlagThroughCopiesAndArithmetic) {
  const Ref<HBFixableDate> fixed = fixable("2024-03-05T09:30", true);
  EXPECT_TRUE(fixed->isFixed());
  EXPECT_EQ(fixed->absoluteTime(), interval("2024-03-05T09:30"));
  EXPECT_EQ(Id(fixed->copy()), Id(fixed));
  EXPECT_EQ(fixed->dateWithFixed(true), fixed);
  EXPECT_EQ(fixed->asFixableDate(), fixed);
  const Ref<HBFixableDate> unfixed = fixed->dateWithFixed(false);
  EXPECT_FALSE(unfixed->isFixed());
  EXPECT_EQ(unfixed->absoluteTime(), fixed->absoluteTime());
  EXPECT_EQ(fixed->asFixableDateWithFixed(true), fixed);

  const Ref<NSDate> plain = fixed->asNSDate();
  EXPECT_EQ(plain->class_(), NSDate::classObject());
  EXPECT_TRUE(NS::isEqual(plain, fixed));  // a plain date compares moments only
  EXPECT_FALSE(NS::isEqual(fixed, plain));
  EXPECT_FALSE(plain->asFixableDate()->isFixed());
  EXPECT_TRUE(plain->asFixableDateWithFixed(true)->isFixed());

  // Through the platform class the sum stays a fixable date with the flag.
  const Ref<NSDate> asDate = fixed;
  const Ref<HBFixableDate> later = asDate->dateByAddingTimeInterval(3600).as<HBFixableDate>();
  ASSERT_TRUE(later);
  EXPECT_TRUE(later->isFixed());
  EXPECT_EQ(later->absoluteTime(), interval("2024-03-05T10:30"));

  EXPECT_FALSE(HBFixableDate::alloc()->init()->isFixed());
  EXPECT_FALSE(HBFixableDate::alloc()->initWithTimeIntervalSinceReferenceDate(5)->isFixed());
  EXPECT_FALSE(HBFixableDate::alloc()->initWithDateFixed(nullptr, true));
  EXPECT_TRUE(HBFixableDate::alloc()->initWithDateFixed(plain, true)->isEqual(fixed.get()));
}

TEST(HBFixableDate, ExactAndFuzzyEquality) {
  struct Row {
    const char* name;
    Ref<HBFixableDate> a;
    Id b;
    bool equal;
    bool fuzzy;
  };
  const double t2024 = interval("2024-03-05T09:30");
  const auto date = [](double seconds, bool fixed) {
    return HBFixableDate::dateWithTimeIntervalSinceReferenceDateFixed(seconds, fixed);
  };
  const Row rows[] = {
      {"Same", date(t2024, true), date(t2024, true), true, true},
      {"SixtySecondsIn2024", date(t2024, false), date(t2024 + 60, false), false, true},  // tolerance ~73 s
      {"HundredSecondsIn2024", date(t2024, false), date(t2024 + 100, false), false, false},
      {"OtherFlag", date(t2024, true), date(t2024, false), false, false},
      {"PlainDate", date(t2024, false), NSDate::dateWithTimeIntervalSinceReferenceDate(t2024), false, false},
      {"NearTheReferenceDateAlmostExact", date(10, true), date(10.5, true), false, false},
      {"Nil", date(t2024, true), nullptr, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.a->isEqual(row.b.get()), row.equal);
    EXPECT_EQ(row.a->isEqualFuzzy(row.b), row.fuzzy);
    if (row.equal) {
      EXPECT_EQ(row.a->hash(), row.b->hash());
    }
  }
}

TEST(HBFixableDate, DescriptionMarksFixedDates) {
  const Ref<HBFixableDate> fixed = fixable("2024-03-05T09:30", true);
  EXPECT_EQ(fixed->description(), u"2024-03-05 09:30:00 +0000 !"_qs);
  EXPECT_EQ(fixed->dateWithFixed(false)->description(), u"2024-03-05 09:30:00 +0000"_qs);
  EXPECT_EQ(fixed->descriptionWithLocale(Id(u"de_DE"_qs)), fixed->description());
}

TEST(HBFixableDate, XMLFormKeepsWholeSecondsAndTheFlag) {
  struct Row {
    const char* name;
    bool fixed;
    QString elementName;
    QString xml;
  };
  const Row rows[] = {
      {"Fixed", true, QString(), u"<fixableDate value=\"2024-03-05T10:00:00\" fixed=\"true\"/>"_qs},
      {"NotFixed", false, QString(), u"<fixableDate value=\"2024-03-05T10:00:00\"/>"_qs},
      {"OwnName", true, u"start"_qs, u"<start value=\"2024-03-05T10:00:00\" fixed=\"true\"/>"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<HBFixableDate> date = fixable("2024-03-05T10:00:00.5", row.fixed);
    const Ref<NSXMLElement> written = date->XMLElementWithNameCoder(row.elementName, nullptr);
    EXPECT_EQ(written->XMLString(), row.xml);
    Ref<NSError> error;
    const Ref<HBFixableDate> read =
        HBFixableDate::alloc()->initWithXMLElementCoderError(written, HBXMLCoder::alloc()->init(), &error);
    ASSERT_TRUE(read) << NS::description(error).toStdString();
    EXPECT_TRUE(read->isEqual(fixable("2024-03-05T10:00:00", row.fixed).get()));
  }
  // The element name is registered, so the coder finds the class.
  Ref<NSError> error;
  const Id decoded = HBXMLCoder::alloc()->init()->decodeObjectFromXMLElementError(
      element("<fixableDate value=\"2024-03-05T10:00:00\" fixed=\"true\"/>"), &error);
  ASSERT_TRUE(decoded.as<HBFixableDate>()) << NS::description(error).toStdString();
  EXPECT_TRUE(decoded.as<HBFixableDate>()->isFixed());
}

TEST(HBFixableDate, XMLReadingRefusesElementsWithoutADate) {
  struct Row {
    const char* name;
    const char* xml;
    std::optional<bool> fixed;  // nullopt: refused
  };
  const Row rows[] = {
      {"NoValue", "<fixableDate fixed=\"true\"/>", std::nullopt},
      {"EmptyValue", "<fixableDate value=\"\"/>", std::nullopt},
      {"NotADate", "<fixableDate value=\"yesterday\" fixed=\"true\"/>", std::nullopt},
      {"LocalText", "<fixableDate value=\"05.03.2024\"/>", std::nullopt},
      {"OtherFixedTextIsNotFixed", "<fixableDate value=\"2024-03-05T10:00:00\" fixed=\"yes\"/>", false},
      {"DateOnly", "<fixableDate value=\"2024-03-05\"/>", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<NSError> error;
    const Ref<HBFixableDate> read =
        HBFixableDate::alloc()->initWithXMLElementCoderError(element(row.xml), nullptr, &error);
    if (!row.fixed) {
      EXPECT_FALSE(read);
      ASSERT_TRUE(error);
      EXPECT_EQ(error->domain(), HBErrorDomain.string());
      EXPECT_EQ(error->code(), HBErrorCodeInvalidXMLElement);
      EXPECT_TRUE(error->localizedDescription().startsWith(u"Invalid fixable date XML element: "_qs));
      continue;
    }
    ASSERT_TRUE(read);
    EXPECT_EQ(read->isFixed(), *row.fixed);
  }
}

struct ParseRow {
  const char* name;
  const char* locale;
  Ref<NSDictionary> formatOptions;
  QString text;
  std::optional<double> expected;  // nullopt: refused; NaN: no value
  bool fixed;
};

TEST(HBFixableDateValueType, ReadsTheFixedMark) {
  const double none = std::nan("");
  const double march5 = interval("2024-03-05T00:00");
  const ParseRow rows[] = {
      {"MarkWithSpaceEn", "en_US", withoutTime(), u"Mar 5, 2024 !"_qs, march5, true},
      {"MarkWithoutSpaceEn", "en_US", withoutTime(), u"Mar 5, 2024!"_qs, march5, true},
      {"NoMarkEn", "en_US", withoutTime(), u"Mar 5, 2024"_qs, march5, false},
      {"SpacesAroundEn", "en_US", withoutTime(), u"  Mar 5, 2024 \t!  "_qs, march5, true},
      {"OtherStyleWithMarkEn", "en_US", withoutTime(), u"3/5/24 !"_qs, march5, true},
      {"MarkDe", "de_DE", withoutTime(), u"05.03.2024 !"_qs, march5, true},
      {"ShortMarkDe", "de_DE", withoutTime(), u"05.03.24!"_qs, march5, true},
      {"NoMarkDe", "de_DE", withoutTime(), u" 05.03.2024 "_qs, march5, false},
      {"DateTimeDe", "de_DE", nullptr, u"05.03.2024, 09:30 !"_qs, interval("2024-03-05T09:30"), true},
      {"DateTimeEn", "en_US", nullptr, u"Mar 5, 2024, 9:30"_qs + kNnbsp + u"AM!"_qs, interval("2024-03-05T09:30"), true},
      {"ImportExport", "en_US", importExport(), u"2024-03-05T09:30:00!"_qs, interval("2024-03-05T09:30"), true},
      {"MarkAloneIsNoDate", "en_US", nullptr, u" ! "_qs, none, false},
      {"EmptyIsNoDate", "de_DE", nullptr, u""_qs, none, false},
      {"MarkInFront", "en_US", withoutTime(), u"! Mar 5, 2024"_qs, std::nullopt, false},
      {"TwoMarks", "de_DE", withoutTime(), u"05.03.2024 !!"_qs, std::nullopt, false},
      {"EnglishTextInGerman", "de_DE", withoutTime(), u"Mar 5, 2024 !"_qs, std::nullopt, false},
      {"GermanSeparatorsInEnglishAreMonthFirst", "en_US", withoutTime(), u"05.03.2024 !"_qs, interval("2024-05-03T00:00"), true},
      {"Garbage", "en_US", nullptr, u"soon!"_qs, std::nullopt, false},
  };
  for (const ParseRow& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSFormatter> f =
        fixableType()->formatterForContextOptionsObjectKeyPath(locality(row.locale), row.formatOptions, nullptr, QString());
    ASSERT_TRUE(f);
    Id value = NSString::stringWithString(u"untouched"_qs);
    QString description;
    const bool parsed = f->getObjectValueForStringErrorDescription(&value, row.text, &description);
    if (!row.expected) {
      EXPECT_FALSE(parsed);
      continue;
    }
    ASSERT_TRUE(parsed) << description.toStdString();
    if (std::isnan(*row.expected)) {
      EXPECT_FALSE(value);
      continue;
    }
    const Ref<HBFixableDate> date = value.as<HBFixableDate>();
    ASSERT_TRUE(date);
    EXPECT_EQ(date->absoluteTime(), *row.expected);
    EXPECT_EQ(date->isFixed(), row.fixed);
  }
}

TEST(HBFixableDateValueType, WritesTheFixedMark) {
  struct Row {
    const char* name;
    const char* locale;
    Ref<NSDictionary> formatOptions;
    bool fixed;
    QString expected;
  };
  const Row rows[] = {
      {"FixedEn", "en_US", withoutTime(), true, u"Mar 5, 2024 !"_qs},
      {"NotFixedEn", "en_US", withoutTime(), false, u"Mar 5, 2024"_qs},
      {"FixedDe", "de_DE", nullptr, true, u"05.03.2024, 09:30 !"_qs},
      {"ImportExportWithoutSpace", "de_DE", importExport(), true, u"2024-03-05T09:30:00!"_qs},
      {"ImportExportNotFixed", "en_US", importExport(), false, u"2024-03-05T09:30:00"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSFormatter> f =
        fixableType()->formatterForContextOptionsObjectKeyPath(locality(row.locale), row.formatOptions, nullptr, QString());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->stringForObjectValue(fixable("2024-03-05T09:30", row.fixed)), row.expected);
  }
}

TEST(HBFixableDateValueType, ConversionNumbersAndTexts) {
  const Ref<HBLocality> en = locality("en_US");
  const Ref<HBValueType> type = fixableType();
  Id value;
  Ref<NSError> error;
  // A plain date from another date type becomes a date that is not fixed.
  const Ref<NSDate> plain = NSDate::dateWithTimeIntervalSinceReferenceDate(1000.25);
  ASSERT_TRUE(type->valueContextObjectFromValueWithTypeContextObjectError(
      &value, en, nullptr, plain, meta<HBDateTimeValueType>().valueType(), en, nullptr, &error));
  ASSERT_TRUE(value.as<HBFixableDate>());
  EXPECT_FALSE(value.as<HBFixableDate>()->isFixed());
  EXPECT_EQ(value.as<HBFixableDate>()->absoluteTime(), 1000.25);
  // A fixed date from another fixable-date type keeps its flag (and is the same object).
  const Ref<HBFixableDate> fixed = HBFixableDate::dateWithTimeIntervalSinceReferenceDateFixed(1000.25, true);
  const Ref<HBValueType> other = HBFixableDateValueType::alloc()->initWithFallbackKeyPathPresetValuesBlockKind(
      QString(), nullptr, HBDateTimeValueTypeKindStartDate);
  ASSERT_TRUE(type->valueContextObjectFromValueWithTypeContextObjectError(&value, en, nullptr, fixed, other, en,
                                                                          nullptr, &error));
  EXPECT_EQ(value, Id(fixed));
  ASSERT_TRUE(type->valueContextObjectFromValueWithTypeContextObjectError(&value, en, nullptr, nullptr, other, en,
                                                                          nullptr, &error));
  EXPECT_FALSE(value);
  // Other types convert through their text, the mark included.
  ASSERT_TRUE(type->valueContextObjectFromValueWithTypeContextObjectError(
      &value, en, nullptr, Id(u"3/5/24 !"_qs), meta<HBFixableDateTestsTextType>().valueType(), en, nullptr, &error));
  ASSERT_TRUE(value.as<HBFixableDate>());
  EXPECT_TRUE(value.as<HBFixableDate>()->isFixed());

  const Ref<HBDateTimeValueType> dateType = type.as<HBDateTimeValueType>();
  const Ref<HBFixableDate> fromNumber =
      dateType->valueForNumberReferenceRangeStartEndContext(86400, nullptr, nullptr, en).as<HBFixableDate>();
  ASSERT_TRUE(fromNumber);
  EXPECT_FALSE(fromNumber->isFixed());
  EXPECT_EQ(dateType->numberForValueReferenceRangeStartEndContext(fixed, nullptr, nullptr, en), 1000.25);
  EXPECT_FALSE(dateType->valueForNumberReferenceRangeStartEndContext(std::nan(""), nullptr, nullptr, en));

  const Ref<HBFixableDate> typical = type->typicalValueInContext(en).as<HBFixableDate>();
  ASSERT_TRUE(typical);
  EXPECT_TRUE(typical->isFixed());
  EXPECT_EQ(typical->absoluteTime(), interval("2001-09-08T00:01:08.5"));
  EXPECT_EQ(type->valueClass(), HBFixableDate::classObject());
  EXPECT_EQ(dateType->localizedFixingStringForContext(en), u"Fixed"_qs);
  EXPECT_EQ(dateType->localizedGeneralFixingStringForContext(en), u"Fixed"_qs);
}

}  // namespace
