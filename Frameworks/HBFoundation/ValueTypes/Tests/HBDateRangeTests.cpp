// HBDateRange and HBDateRangeValueType: ordering and equality, and the formatter that joins
// two dates with an en dash and splits such text again, in en_US and de_DE.
#include "HBFoundation/ValueTypes/HBDateRange.h"
#include "HBFoundation/ValueTypes/HBDateRangeValueType.h"

#include "HBFoundation/ValueTypes/HBDateTimeValueType.h"
#include "HBFoundation/ValueTypes/HBLocality.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

namespace {

// Midnight UTC, so that the range reads back whether the date formatter shows times or not.
const Ref<NSDate> kMarch5 = NSDate::dateWithTimeIntervalSinceReferenceDate(731289600);
const Ref<NSDate> kMarch7 = NSDate::dateWithTimeIntervalSinceReferenceDate(731462400);
const Ref<NSDate> kMarch9 = NSDate::dateWithTimeIntervalSinceReferenceDate(731635200);

Ref<HBDateRange> range(const Ref<NSDate>& start, const Ref<NSDate>& end) {
  return HBDateRange::dateRangeWithStartDateEndDate(start, end);
}

ProtoRef<HBValueTypeContext> locality(const char* locale, const char* language) {
  return ProtoRef<HBValueTypeContext>(
      HBLocality::alloc()->initWithLocaleIdentifierLanguage(QString::fromUtf8(locale), QString::fromUtf8(language)));
}

TEST(HBDateRange, OrdersByStartThenEnd) {
  EXPECT_EQ(range(kMarch5, kMarch9)->compare(range(kMarch7, kMarch7)), NSOrderedAscending);
  EXPECT_EQ(range(kMarch5, kMarch9)->compare(range(kMarch5, kMarch7)), NSOrderedDescending);
  EXPECT_EQ(range(kMarch5, kMarch7)->compare(range(kMarch5, kMarch7)), NSOrderedSame);
  EXPECT_EQ(range(kMarch5, kMarch7)->compare(nullptr), NSOrderedDescending);

  const Ref<HBDateRange> a = range(kMarch5, kMarch7);
  const Ref<HBDateRange> b = range(NSDate::dateWithTimeIntervalSinceReferenceDate(731289600), kMarch7);
  EXPECT_TRUE(NS::isEqual(a, b));
  EXPECT_EQ(a->hash(), b->hash());
  EXPECT_FALSE(NS::isEqual(a, range(kMarch5, kMarch9)));
  EXPECT_TRUE(a->dates()->isEqualToArray(NSArray::of({kMarch5, kMarch7})));
  EXPECT_EQ(a->copy(), Id(a));
  EXPECT_FALSE(range(kMarch5, nullptr));  // both dates are required
}

TEST(HBDateRangeValueType, FormatsAndParsesTwoDatesJoinedByAnEnDash) {
  const Ref<HBValueType> type = meta<HBDateRangeValueType>().valueType();
  EXPECT_EQ(type->valueClass(), HBDateRange::classObject());
  EXPECT_EQ(HBDateRangeValueType::concatenationString(), u" \u2013 "_qs);
  const Ref<HBDateRange> original = range(kMarch5, kMarch7);

  for (const auto& [locale, language] : {std::pair{"en_US", "en"}, std::pair{"de_DE", "de"}}) {
    SCOPED_TRACE(locale);
    const ProtoRef<HBValueTypeContext> context = locality(locale, language);
    const Ref<NSFormatter> formatter = type->formatterForContextOptionsObjectKeyPath(context, nullptr, nullptr, QString());
    const Ref<NSFormatter> dates =
        meta<HBDateTimeValueType>().valueType()->formatterForContextOptionsObjectKeyPath(context, nullptr, nullptr, QString());
    ASSERT_TRUE(formatter);
    const QString text = formatter->stringForObjectValue(original);
    EXPECT_EQ(text.count(u" \u2013 "_qs), 1) << text.toStdString();
    if (dates) {
      EXPECT_EQ(text, dates->stringForObjectValue(kMarch5) + u" \u2013 "_qs + dates->stringForObjectValue(kMarch7));
    }

    Id parsed;
    QString description;
    EXPECT_TRUE(formatter->getObjectValueForStringErrorDescription(&parsed, text, &description)) << description.toStdString();
    EXPECT_TRUE(NS::isEqual(parsed, original)) << NS::description(parsed).toStdString();

    struct Row {
      const char* name;
      QString text;
    };
    const QString start = text.section(u" \u2013 "_qs, 0, 0);
    const Row refused[] = {
        {"Hyphen", QString(text).replace(u" \u2013 "_qs, u" - "_qs)},
        {"ThreeParts", text + u" \u2013 "_qs + start},
        {"NotADate", start + u" \u2013 someday"_qs},
    };
    for (const Row& row : refused) {
      SCOPED_TRACE(row.name);
      Id value;
      EXPECT_FALSE(formatter->getObjectValueForStringErrorDescription(&value, row.text, nullptr));
    }
    Id empty = original;
    EXPECT_TRUE(formatter->getObjectValueForStringErrorDescription(&empty, QString(u""_qs), nullptr));
    EXPECT_FALSE(empty);
  }
}

// Dates and date ranges of one context must never share a cached formatter.
TEST(HBDateRangeValueType, CacheKeyStandsApartFromTheDateKey) {
  const ProtoRef<HBValueTypeContext> context = locality("en_US", "en");
  const Id dateKey = meta<HBDateTimeValueType>().valueType()->formatterCacheKeyForContextOptionsObjectKeyPath(
      context, nullptr, nullptr, QString());
  const Id rangeKey = meta<HBDateRangeValueType>().valueType()->formatterCacheKeyForContextOptionsObjectKeyPath(
      context, nullptr, nullptr, QString());
  if (!dateKey) {
    EXPECT_FALSE(rangeKey);
    return;
  }
  EXPECT_TRUE(NS::isEqual(rangeKey, NSArray::of({Id(HBDateRangeValueType::classObject()), dateKey})));
  EXPECT_FALSE(NS::isEqual(rangeKey, dateKey));
}

}  // namespace
