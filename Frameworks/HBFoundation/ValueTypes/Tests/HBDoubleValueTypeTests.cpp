// The numeric family: the formatter recipe and its options in English (United States) and
// German (Germany), good and bad texts, conversion between the members, numbers and ticks,
// the percent presets and widths, cache keys and the option enumerations.
#include "HBFoundation/ValueTypes/HBDoubleValueType.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBBoolValueType.h"
#include "HBFoundation/ValueTypes/HBByteCountValueType.h"
#include "HBFoundation/ValueTypes/HBCurrencyValueType.h"
#include "HBFoundation/ValueTypes/HBIntegerValueType.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBMixedBoolValueType.h"
#include "HBFoundation/ValueTypes/HBNumberFormatter.h"
#include "HBFoundation/ValueTypes/HBNumberOfDecimalsValueType.h"
#include "HBFoundation/ValueTypes/HBPercentValueType.h"
#include "HBFoundation/ValueTypes/HBTrailingZerosValueType.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"
#include "HBFoundation/ValueTypes/HBValueTypeContext.h"
#include "HBFoundation/ValueTypes/HBZerosValueType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

const QString kNbsp = QString(QChar(0x00A0));

Ref<HBLocality> locality(const char* locale) {
  return HBLocality::alloc()->initWithLocaleIdentifierLanguage(QString::fromUtf8(locale), u"en"_qs);
}

Ref<NSDictionary> options(std::initializer_list<std::pair<const char*, const char*>> entries) {
  const Ref<NSMutableDictionary> made = NSMutableDictionary::dictionary();
  for (const auto& [key, value] : entries) made->setObjectForKey(Id(QString::fromUtf8(value)), Id(QString::fromUtf8(key)));
  return made;
}

Ref<NSDictionary> importExport() {
  return NSDictionary::of({{Id(HBValueTypeFormatterForImportExportKey.string()), NSNumber::yes()}});
}

template <class T>
Ref<HBValueType> shared() {
  return meta<T>().valueType();
}

QString text(const Ref<HBValueType>& type, const char* locale, const Ref<NSDictionary>& formatOptions, const Id& value) {
  const Ref<NSFormatter> formatter =
      type->formatterForContextOptionsObjectKeyPath(locality(locale), formatOptions, nullptr, QString());
  EXPECT_TRUE(formatter);
  return formatter ? formatter->stringForObjectValue(value) : QString();
}

TEST(HBDoubleValueType, RecipeFollowsTheOptionsInEachLocale) {
  struct Row {
    const char* name;
    Ref<HBValueType> type;
    const char* locale;
    Ref<NSDictionary> formatOptions;
    double value;
    QString expected;
  };
  const Row rows[] = {
      {"AllDecimalsWithGrouping", shared<HBDoubleValueType>(), "en_US", nullptr, 1234.5, u"1,234.5"_qs},
      {"GermanSeparators", shared<HBDoubleValueType>(), "de_DE", nullptr, 1234.5, u"1.234,5"_qs},
      {"ManyDecimalsKept", shared<HBDoubleValueType>(), "en_US", nullptr, 0.123456789, u"0.123456789"_qs},
      {"TwoDecimalsTrailingZeros", shared<HBDoubleValueType>(), "en_US",
       options({{"numberOfDecimals", "2"}, {"trailingZeros", "show"}}), 1234.5, u"1,234.50"_qs},
      {"GermanTwoDecimalsTrailingZeros", shared<HBDoubleValueType>(), "de_DE",
       options({{"numberOfDecimals", "2"}, {"trailingZeros", "show"}}), 1234.5, u"1.234,50"_qs},
      {"TwoDecimalsHiddenTrailingZeros", shared<HBDoubleValueType>(), "en_US",
       options({{"numberOfDecimals", "2"}, {"trailingZeros", "hide"}}), 1234.5, u"1,234.5"_qs},
      {"NoDecimalsRounds", shared<HBDoubleValueType>(), "en_US", options({{"numberOfDecimals", "0"}}), 1234.56,
       u"1,235"_qs},
      {"BadDecimalsOptionCountsAsAbsent", shared<HBDoubleValueType>(), "en_US", options({{"numberOfDecimals", "many"}}),
       1.125, u"1.125"_qs},
      {"HiddenZero", shared<HBDoubleValueType>(), "en_US", options({{"zeros", "hide"}}), 0, u""_qs},
      {"HiddenZerosLeaveOtherValues", shared<HBDoubleValueType>(), "de_DE", options({{"zeros", "hide"}}), 2.5, u"2,5"_qs},
      {"ImportExportNoGrouping", shared<HBDoubleValueType>(), "en_US", importExport(), 1234567.125, u"1234567.125"_qs},
      {"IntegerNoFraction", shared<HBIntegerValueType>(), "en_US", options({{"numberOfDecimals", "3"}}), 1234.4,
       u"1,234"_qs},
      {"GermanInteger", shared<HBIntegerValueType>(), "de_DE", nullptr, 1000, u"1.000"_qs},
      {"PercentTwoDecimalsAtMost", shared<HBPercentValueType>(), "en_US", nullptr, 0.123456, u"12.35%"_qs},
      {"PercentWhole", shared<HBPercentValueType>(), "en_US", nullptr, 0.5, u"50%"_qs},
      {"GermanPercent", shared<HBPercentValueType>(), "de_DE", nullptr, 0.5, u"50"_qs + kNbsp + u"%"_qs},
      {"PercentDecimalsOption", shared<HBPercentValueType>(), "en_US",
       options({{"numberOfDecimals", "1"}, {"trailingZeros", "show"}}), 0.5, u"50.0%"_qs},
      {"PercentImportExportKeepsDigits", shared<HBPercentValueType>(), "en_US", importExport(), 0.123456,
       u"12.3456%"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(text(row.type, row.locale, row.formatOptions, NSNumber::numberWithDouble(row.value)), row.expected);
  }
}

TEST(HBDoubleValueType, FormatterReadsGoodTextsAndRefusesBadOnes) {
  struct Row {
    const char* name;
    Ref<HBValueType> type;
    const char* locale;
    QString text;
    std::optional<double> expected;  // nullopt: refused; NaN: no value
  };
  const double none = std::nan("");
  const Row rows[] = {
      {"EnglishGrouping", shared<HBDoubleValueType>(), "en_US", u"1,234.5"_qs, 1234.5},
      {"EnglishPlain", shared<HBDoubleValueType>(), "en_US", u"-0.25"_qs, -0.25},
      {"GermanGrouping", shared<HBDoubleValueType>(), "de_DE", u"1.234,5"_qs, 1234.5},
      {"GermanComma", shared<HBDoubleValueType>(), "de_DE", u"0,75"_qs, 0.75},
      {"SpacesAround", shared<HBDoubleValueType>(), "en_US", u" 12 "_qs, 12},
      {"EmptyIsNoValue", shared<HBDoubleValueType>(), "en_US", u""_qs, none},
      {"Letters", shared<HBDoubleValueType>(), "en_US", u"abc"_qs, std::nullopt},
      {"TrailingLetters", shared<HBDoubleValueType>(), "en_US", u"12abc"_qs, std::nullopt},
      {"GermanLetters", shared<HBDoubleValueType>(), "de_DE", u"zwölf"_qs, std::nullopt},
      {"SignAfterNumber", shared<HBDoubleValueType>(), "de_DE", u"1-2"_qs, std::nullopt},
      {"IntegerGerman", shared<HBIntegerValueType>(), "de_DE", u"1.000"_qs, 1000},
      {"IntegerLetters", shared<HBIntegerValueType>(), "de_DE", u"tausend"_qs, std::nullopt},
      {"PercentWithSign", shared<HBPercentValueType>(), "en_US", u"50%"_qs, 0.5},
      {"GermanPercentWithSign", shared<HBPercentValueType>(), "de_DE", u"12,5 %"_qs, 0.125},
      {"PercentLetters", shared<HBPercentValueType>(), "en_US", u"half"_qs, std::nullopt},
      // The percent formatter is lenient: the sign may be left out and spaces go.
      {"PercentWithoutSign", shared<HBPercentValueType>(), "en_US", u"50"_qs, 0.5},
      {"GermanPercentWithoutSign", shared<HBPercentValueType>(), "de_DE", u"12,5"_qs, 0.125},
      {"GermanPercentSpacedDigits", shared<HBPercentValueType>(), "de_DE", u"1 2,5%"_qs, 0.125},
      {"PercentEmptyIsNoValue", shared<HBPercentValueType>(), "de_DE", u""_qs, none},
      {"PercentSignAlone", shared<HBPercentValueType>(), "de_DE", u"%"_qs, std::nullopt},
      {"GermanDecimalWrongGroupingForm", shared<HBDoubleValueType>(), "de_DE", u"1,2,3"_qs, std::nullopt},
      {"EnglishExportForm", shared<HBDoubleValueType>(), "en_US", u"1234567.125"_qs, 1234567.125},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSFormatter> formatter = row.type->formatterForContext(locality(row.locale));
    ASSERT_TRUE(formatter);
    Id value = NSNumber::numberWithInt(-777);
    QString description;
    const bool parsed = formatter->getObjectValueForStringErrorDescription(&value, row.text, &description);
    if (!row.expected) {
      EXPECT_FALSE(parsed);
      continue;
    }
    ASSERT_TRUE(parsed) << description.toStdString();
    if (std::isnan(*row.expected)) {
      EXPECT_FALSE(value);
    } else {
      ASSERT_TRUE(value.as<NSNumber>());
      EXPECT_DOUBLE_EQ(value.as<NSNumber>()->doubleValue(), *row.expected);
    }
  }
}

// A context with a formatter cache, as projects keep one.
class NumericCachingContext : public NSObject, virtual public HBValueTypeContext {
  HB_OBJECT(NumericCachingContext, NSObject)
public:
  Ref<HBValueType> valueTypeForKeyOfClass(const QString&, const NSClass*) override { return nullptr; }
  Ref<HBLocality> locality() override { return locality_; }
  Ref<NSFormatter> cachedValueTypeFormatterForKey(const Id& key) override {
    return cache->objectForKey(key).as<NSFormatter>();
  }
  void cacheValueTypeFormatterForKey(const Ref<NSFormatter>& formatter, const Id& key) override {
    cache->setObjectForKey(formatter, key);
  }

  Ref<HBLocality> locality_ = ::locality("de_DE");
  Ref<NSMutableDictionary> cache = NSMutableDictionary::dictionary();

protected:
  NumericCachingContext() = default;
};
HB_IMPLEMENT_CLASS(NumericCachingContext, NSObject) {
  b.adopts(HBValueTypeContext::protocolObject());
  HB_METHOD(b, "cachedValueTypeFormatterForKey:", NumericCachingContext, cachedValueTypeFormatterForKey);
}

TEST(HBDoubleValueType, FormattersAreNumberFormattersCachedPerTypeAndOptions) {
  const Ref<NumericCachingContext> context = NumericCachingContext::alloc();
  const Ref<NSDictionary> twoDecimals = options({{"numberOfDecimals", "2"}});
  const auto formatterOf = [&](const Ref<HBValueType>& type, const Ref<NSDictionary>& formatOptions) {
    return type->formatterForContextOptionsObjectKeyPath(context, formatOptions, nullptr, QString());
  };
  const Ref<NSFormatter> plain = formatterOf(shared<HBDoubleValueType>(), nullptr);
  ASSERT_TRUE(plain.as<HBNumberFormatter>());
  EXPECT_EQ(formatterOf(shared<HBDoubleValueType>(), nullptr), plain);
  // Equal options in another dictionary find the same formatter.
  const Ref<NSFormatter> two = formatterOf(shared<HBDoubleValueType>(), twoDecimals);
  EXPECT_NE(two, plain);
  EXPECT_EQ(formatterOf(shared<HBDoubleValueType>(), options({{"numberOfDecimals", "2"}})), two);
  EXPECT_EQ(two->stringForObjectValue(NSNumber::numberWithDouble(1234.567)), u"1.234,57"_qs);
  // Each member of the family keeps its own.
  const Ref<NSFormatter> percent = formatterOf(shared<HBPercentValueType>(), nullptr);
  const Ref<NSFormatter> integer = formatterOf(shared<HBIntegerValueType>(), nullptr);
  ASSERT_TRUE(percent.as<HBNumberFormatter>());
  ASSERT_TRUE(integer.as<HBNumberFormatter>());
  EXPECT_NE(percent, plain);
  EXPECT_NE(integer, plain);
  EXPECT_EQ(percent->stringForObjectValue(NSNumber::numberWithDouble(0.5)), u"50"_qs + kNbsp + u"%"_qs);
  EXPECT_EQ(integer->stringForObjectValue(NSNumber::numberWithDouble(1234.4)), u"1.234"_qs);
  EXPECT_EQ(formatterOf(shared<HBPercentValueType>(), nullptr), percent);
  EXPECT_EQ(context->cache->count(), 4u);
  // No value shows as nothing.
  EXPECT_TRUE(plain->stringForObjectValue(nullptr).isEmpty());
}

TEST(HBDoubleValueType, ConversionWithinTheFamily) {
  struct Row {
    const char* name;
    Ref<HBValueType> target, source;
    Id value, expected;
  };
  const auto number = [](double v) -> Id { return NSNumber::numberWithDouble(v); };
  const Row rows[] = {
      {"IntegerToDoubleUnchanged", shared<HBDoubleValueType>(), shared<HBIntegerValueType>(), number(2.9), number(2.9)},
      {"PercentToDoubleUnchanged", shared<HBDoubleValueType>(), shared<HBPercentValueType>(), number(0.25), number(0.25)},
      {"DoubleToIntegerTruncates", shared<HBIntegerValueType>(), shared<HBDoubleValueType>(), number(2.9), number(2)},
      {"NegativeTruncatesTowardsZero", shared<HBIntegerValueType>(), shared<HBDoubleValueType>(), number(-2.9),
       number(-2)},
      {"CurrencyToInteger", shared<HBIntegerValueType>(), shared<HBCurrencyValueType>(), number(7.5), number(7)},
      {"NoValueStaysNoValue", shared<HBIntegerValueType>(), shared<HBDoubleValueType>(), nullptr, nullptr},
      {"IntegerToBoolYes", shared<HBBoolValueType>(), shared<HBIntegerValueType>(), number(5), NSNumber::yes()},
      {"DoubleToBoolNo", shared<HBBoolValueType>(), shared<HBDoubleValueType>(), number(0), NSNumber::no()},
      {"MinusOneToBoolIsYes", shared<HBBoolValueType>(), shared<HBIntegerValueType>(), number(-1), NSNumber::yes()},
      {"MinusOneToMixedStaysMixed", shared<HBMixedBoolValueType>(), shared<HBIntegerValueType>(), number(-1),
       number(-1)},
      {"TwoToMixedIsYes", shared<HBMixedBoolValueType>(), shared<HBIntegerValueType>(), number(2), NSNumber::yes()},
      {"NoValueToBool", shared<HBBoolValueType>(), shared<HBIntegerValueType>(), nullptr, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Id value = Id(u"untouched"_qs);
    Ref<NSError> error;
    EXPECT_TRUE(row.target->valueContextObjectFromValueWithTypeContextObjectError(
        &value, locality("en_US"), nullptr, row.value, row.source, locality("en_US"), nullptr, &error));
    EXPECT_TRUE(NS::isEqual(value, row.expected)) << NS::description(value).toStdString();
  }
}

TEST(HBDoubleValueType, NumbersMapToDoublesAndNaNToNoValue) {
  const Ref<HBDoubleValueType> type = shared<HBDoubleValueType>().as<HBDoubleValueType>();
  EXPECT_EQ(type->numberForValueReferenceRangeStartEndContext(NSNumber::numberWithInt(4), nullptr, nullptr, nullptr), 4.0);
  EXPECT_TRUE(std::isnan(type->numberForValueReferenceRangeStartEndContext(nullptr, nullptr, nullptr, nullptr)));
  EXPECT_TRUE(std::isnan(type->numberForValueReferenceRangeStartEndContext(Id(u"4"_qs), nullptr, nullptr, nullptr)));
  EXPECT_FALSE(type->valueForNumberReferenceRangeStartEndContext(std::nan(""), nullptr, nullptr, nullptr));
  EXPECT_TRUE(NS::isEqual(type->valueForNumberReferenceRangeStartEndContext(2.5, nullptr, nullptr, nullptr),
                          NSNumber::numberWithDouble(2.5)));
}

// The tick generator records the range it is asked for and answers both ends.
TEST(HBDoubleValueType, ScaleTicksWidenTheRangeToZeroWhenAsked) {
  std::vector<std::pair<double, double>> asked;
  HBValueType::setNiceTicksGenerator([&](double minimum, double maximum, uint32_t, uint32_t,
                                         HB::FunctionRef<void(double, bool&)> block) {
    asked.emplace_back(minimum, maximum);
    bool stop = false;
    block(minimum, stop);
    if (!stop) block(maximum, stop);
  });
  struct Row {
    double minimum, maximum;
    bool includeZero;
    double lower, upper;
  };
  const Row rows[] = {{5, 17, true, 0, 17}, {-10, -2, true, -10, 0}, {5, 20, false, 5, 20}, {-3, 4, true, -3, 4}};
  const Ref<HBDoubleValueType> type = shared<HBDoubleValueType>().as<HBDoubleValueType>();
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.minimum) + " to " + std::to_string(row.maximum));
    asked.clear();
    const Ref<NSArray> ticks = type->scaleTicksForMinimumValueMaximumValueAlwaysIncludeZeroDesiredCountAlgorithmContext(
        NSNumber::numberWithDouble(row.minimum), NSNumber::numberWithDouble(row.maximum), row.includeZero, 5, 1, nullptr);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], std::make_pair(row.lower, row.upper));
    EXPECT_TRUE(ticks->isEqualToArray(
        NSArray::of({NSNumber::numberWithDouble(row.lower), NSNumber::numberWithDouble(row.upper)})));
  }
  HBValueType::setNiceTicksGenerator(nullptr);
  // Without a generator there are no ticks.
  EXPECT_EQ(type->scaleTicksForMinimumValueMaximumValueAlwaysIncludeZeroDesiredCountAlgorithmContext(
                    NSNumber::numberWithInt(0), NSNumber::numberWithInt(10), false, 5, 1, nullptr)
                ->count(),
            0u);
}

TEST(HBDoubleValueType, BoundsAreKeptAndNotEnforced) {
  const Ref<HBDoubleValueType> type =
      HBDoubleValueType::alloc()->initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlockMinimumMaximumSteps(
          QString(), HBValueCumulationModeSum, nullptr, nullptr, NSNumber::numberWithInt(0), NSNumber::numberWithInt(10),
          NSNumber::numberWithInt(5));
  EXPECT_TRUE(NS::isEqual(type->minimum(), NSNumber::numberWithInt(0)));
  EXPECT_TRUE(NS::isEqual(type->maximum(), NSNumber::numberWithInt(10)));
  EXPECT_TRUE(NS::isEqual(type->steps(), NSNumber::numberWithInt(5)));
  EXPECT_EQ(type->valueCumulationMode(), HBValueCumulationModeSum);
  EXPECT_EQ(text(type, "en_US", nullptr, NSNumber::numberWithInt(25)), u"25"_qs);
  const Ref<HBDoubleValueType> plain = shared<HBDoubleValueType>().as<HBDoubleValueType>();
  EXPECT_FALSE(plain->minimum() || plain->maximum() || plain->steps());
}

TEST(HBDoubleValueType, CacheKeysNameTheClassAndTheOptions) {
  const Ref<NSDictionary> twoDecimals = options({{"numberOfDecimals", "2"}});
  const Id doubleKey = shared<HBDoubleValueType>()->formatterCacheKeyForContextOptionsObjectKeyPath(
      nullptr, twoDecimals, nullptr, QString());
  EXPECT_TRUE(NS::isEqual(doubleKey, NSArray::of({Id(HBDoubleValueType::classObject()), twoDecimals})));
  EXPECT_TRUE(NS::isEqual(shared<HBDoubleValueType>()->formatterCacheKeyForContextOptionsObjectKeyPath(
                              nullptr, nullptr, nullptr, QString()),
                          NSArray::of({Id(HBDoubleValueType::classObject()), NSNull::null()})));
  // Two types sharing a cache must never hand each other their formatters.
  for (const Ref<HBValueType>& other : {shared<HBPercentValueType>(), shared<HBCurrencyValueType>(),
                                        shared<HBIntegerValueType>()}) {
    SCOPED_TRACE(other->className().toStdString());
    EXPECT_FALSE(NS::isEqual(doubleKey, other->formatterCacheKeyForContextOptionsObjectKeyPath(nullptr, twoDecimals,
                                                                                                nullptr, QString())));
  }
}

TEST(HBDoubleValueType, FormatOptionKeysAndTheirValueTypes) {
  const Ref<NSArray> doubleKeys = NSArray::of({Id(u"numberOfDecimals"_qs), Id(u"trailingZeros"_qs), Id(u"zeros"_qs),
                                               Id(HBValueTypeFormatterForImportExportKey.string())});
  EXPECT_TRUE(shared<HBDoubleValueType>()->formatOptionKeysForOptions(nullptr)->isEqualToArray(doubleKeys));
  EXPECT_TRUE(shared<HBPercentValueType>()->formatOptionKeysForOptions(nullptr)->isEqualToArray(doubleKeys));
  EXPECT_TRUE(shared<HBCurrencyValueType>()->formatOptionKeysForOptions(nullptr)->isEqualToArray(doubleKeys));
  EXPECT_EQ(shared<HBIntegerValueType>()->formatOptionKeysForOptions(nullptr)->count(), 0u);
  EXPECT_EQ(shared<HBBoolValueType>()->formatOptionKeysForOptions(nullptr)->count(), 0u);
  EXPECT_EQ(shared<HBByteCountValueType>()->formatOptionKeysForOptions(nullptr)->count(), 0u);

  const Ref<HBValueType> type = shared<HBDoubleValueType>();
  EXPECT_EQ(type->valueTypeForFormatterOptionWithKey(u"numberOfDecimals"_qs), shared<HBNumberOfDecimalsValueType>());
  EXPECT_EQ(type->valueTypeForFormatterOptionWithKey(u"trailingZeros"_qs), shared<HBTrailingZerosValueType>());
  EXPECT_EQ(type->valueTypeForFormatterOptionWithKey(u"zeros"_qs), shared<HBZerosValueType>());
  EXPECT_FALSE(type->valueTypeForFormatterOptionWithKey(u"dateFormat"_qs));
  EXPECT_EQ(type->formatOptionLocalizationPrefix(), u"valueType.double.formatOption."_qs);
}

TEST(HBDoubleValueType, DimensionsAndIntervalTypes) {
  EXPECT_EQ(shared<HBDoubleValueType>().as<HBDoubleValueType>()->dimensionIdentifier(), u""_qs);
  EXPECT_EQ(shared<HBPercentValueType>().as<HBDoubleValueType>()->dimensionIdentifier(), u"%"_qs);
  EXPECT_EQ(shared<HBIntegerValueType>().as<HBDoubleValueType>()->numberIntervalValueType(), shared<HBIntegerValueType>());
  EXPECT_FALSE(shared<HBBoolValueType>().as<HBDoubleValueType>()->numberIntervalValueType());
  EXPECT_EQ(shared<HBDoubleValueType>()->valueClass(), NSNumber::classObject());
}

TEST(HBDoubleValueType, TypicalValues) {
  EXPECT_TRUE(shared<HBDoubleValueType>()->typicalValuesInContext(nullptr)->isEqualToArray(
      NSArray::of({NSNumber::numberWithDouble(3.56)})));
  EXPECT_TRUE(shared<HBIntegerValueType>()->typicalValuesInContext(nullptr)->isEqualToArray(
      NSArray::of({NSNumber::numberWithInt(1000)})));
  EXPECT_TRUE(shared<HBBoolValueType>()->typicalValuesInContext(nullptr)->isEqualToArray(
      NSArray::of({NSNumber::yes(), NSNumber::no()})));
}

TEST(HBPercentValueType, PresetsAreTenthsComputedInDoublePrecision) {
  Ref<HBValueGroup> values;
  EXPECT_EQ(shared<HBPercentValueType>()->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, &values),
            HBPresetValuesModeSuggestions);
  ASSERT_TRUE(values);
  const Ref<NSArray> fractions = values->deepValues();
  ASSERT_EQ(fractions->count(), 11u);
  for (uint64_t i = 0; i < 11; ++i) {
    EXPECT_EQ(fractions->objectAtIndex(i).as<NSNumber>()->doubleValue(), double(i) * 0.1) << i;
  }
  EXPECT_EQ(fractions->objectAtIndex(3).as<NSNumber>()->doubleValue(), 0.30000000000000004);
  // Made once: the same group each time.
  Ref<HBValueGroup> again;
  shared<HBPercentValueType>()->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, &again);
  EXPECT_EQ(again, values);
}

TEST(HBPercentValueType, NarrowerTrailingZerosWin) {
  const Ref<HBValueType> type = shared<HBPercentValueType>();
  const Ref<NSArray> widths = type->formatterOptionsForDescendingWidths();
  ASSERT_EQ(widths->count(), 2u);
  EXPECT_TRUE(NS::isEqual(widths->objectAtIndex(0), options({{"trailingZeros", "show"}})));
  EXPECT_TRUE(NS::isEqual(widths->objectAtIndex(1), options({{"trailingZeros", "hide"}})));
  struct Row {
    const char* name;
    Ref<NSDictionary> base, step;
    const char* expected;
  };
  const Row rows[] = {
      {"ShowThenHideGivesHide", options({{"trailingZeros", "show"}}), options({{"trailingZeros", "hide"}}), "hide"},
      {"HideThenShowStaysHide", options({{"trailingZeros", "hide"}}), options({{"trailingZeros", "show"}}), "hide"},
      {"NoBaseTakesTheStep", nullptr, options({{"trailingZeros", "show"}}), "show"},
      {"BaseWithoutKeyCountsAsWidest", options({{"zeros", "hide"}}), options({{"trailingZeros", "hide"}}), "hide"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSDictionary> combined = type->formatterOptionsAppendWithDescendingWidths(row.base, row.step);
    ASSERT_TRUE(combined);
    EXPECT_TRUE(NS::isEqual(combined->objectForKey(u"trailingZeros"_qs), Id(QString::fromUtf8(row.expected))));
  }
}

TEST(HBCurrencyValueType, FormatsMoneyAndReportsNegativeAmounts) {
  const Ref<HBValueType> type = shared<HBCurrencyValueType>();
  EXPECT_EQ(text(type, "en_US", nullptr, NSNumber::numberWithDouble(-3.5)), u"($3.50)"_qs);
  EXPECT_EQ(text(type, "de_DE", nullptr, NSNumber::numberWithDouble(1234.5)), u"1.234,50"_qs + kNbsp + u"€"_qs);
  EXPECT_EQ(text(type, "en_US", options({{"zeros", "hide"}}), NSNumber::numberWithInt(0)), u""_qs);
  EXPECT_EQ(text(type, "en_US", options({{"numberOfDecimals", "0"}}), NSNumber::numberWithDouble(2.5)), u"$2.50"_qs);
  // Import and export keep every digit and show zeros whatever the options.
  const Ref<NSDictionary> exportHidingZeros =
      NSDictionary::of({{Id(u"zeros"_qs), Id(u"hide"_qs)},
                        {Id(HBValueTypeFormatterForImportExportKey.string()), NSNumber::yes()}});
  EXPECT_EQ(text(type, "en_US", exportHidingZeros, NSNumber::numberWithDouble(0)), u"$0"_qs);
  EXPECT_EQ(text(type, "en_US", exportHidingZeros, NSNumber::numberWithDouble(1.125)), u"$1.125"_qs);

  EXPECT_TRUE(type->isNegativeCurrencyValue(NSNumber::numberWithDouble(-0.01)));
  EXPECT_FALSE(type->isNegativeCurrencyValue(NSNumber::numberWithInt(0)));
  EXPECT_FALSE(type->isNegativeCurrencyValue(nullptr));
  EXPECT_FALSE(shared<HBDoubleValueType>()->isNegativeCurrencyValue(NSNumber::numberWithInt(-1)));
}

TEST(HBByteCountValueType, DisplaysAdaptiveUnitsAndExportsPlainNumbers) {
  const Ref<HBValueType> type = shared<HBByteCountValueType>();
  const QString shown = text(type, "en_US", nullptr, NSNumber::numberWithLongLong(2'500'000));
  EXPECT_TRUE(shown.contains(u"MB"_qs)) << shown.toStdString();
  EXPECT_EQ(text(type, "en_US", importExport(), NSNumber::numberWithLongLong(2'500'000)), u"2500000"_qs);
}

// The option enumerations: string values that are their own names, and a name for no value.
TEST(HBNumberFormatOptionValueTypes, ValuesNamesAndPrefixes) {
  struct Row {
    const char* name;
    Ref<HBValueType> type;
    std::vector<const char*> values;
    const char* nilName;
    const char* prefix;
  };
  const Row rows[] = {
      {"NumberOfDecimals", shared<HBNumberOfDecimalsValueType>(), {"0", "1", "2", "3", "4", "5", "6", "7", "8"},
       "unlimited", "valueType.double.formatOption.numberOfDecimals."},
      {"TrailingZeros", shared<HBTrailingZerosValueType>(), {"show", "hide"}, "automatic",
       "valueType.double.formatOption.trailingZeros."},
      {"Zeros", shared<HBZerosValueType>(), {"hide"}, "show", "valueType.double.formatOption.zeros."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<HBEnumValueType> type = row.type.as<HBEnumValueType>();
    ASSERT_TRUE(type);
    EXPECT_EQ(type->presetValuesModeForContextObjectOptionsValues(nullptr, nullptr, nullptr, nullptr),
              HBPresetValuesModeExclusive | HBPresetValuesModeIncludesNil);
    std::vector<Id> expected;
    for (const char* value : row.values) expected.push_back(Id(QString::fromUtf8(value)));
    const Ref<NSArray> values = NSArray::arrayWithVector(expected);
    EXPECT_TRUE(type->localizableValuesForContext(nullptr)->isEqualToArray(values));
    EXPECT_TRUE(type->unlocalizedValueNamesForContext(nullptr)->isEqualToArray(values));
    EXPECT_EQ(type->unlocalizedNilValueNameForContextOptions(nullptr, nullptr), QString::fromUtf8(row.nilName));
    EXPECT_EQ(type->localizationKeyPrefixForContext(nullptr), QString::fromUtf8(row.prefix));
    Id value = Id(u"untouched"_qs);
    EXPECT_TRUE(type->valueForUnlocalizedName(&value, QString::fromUtf8(row.nilName)));
    EXPECT_FALSE(value);
    EXPECT_EQ(type->unlocalizedNameForValue(values->lastObject()), QString::fromUtf8(row.values.back()));
    EXPECT_FALSE(type->valueForUnlocalizedName(&value, u"9"_qs));
  }
}

}  // namespace
