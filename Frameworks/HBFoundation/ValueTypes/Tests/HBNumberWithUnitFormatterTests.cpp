// HBNumberWithUnitFormatter: scaled texts with the unit in English (United States) and German
// (Germany), typed texts with and without the unit, and refusals of bad texts.
#include "HBFoundation/ValueTypes/HBNumberWithUnitFormatter.h"

#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

// Points stored, centimetres shown.
constexpr double kCentimetresPerPoint = 2.54 / 72;

Ref<HBNumberWithUnitFormatter> formatter(const char* locale, const char* unit, double factor) {
  const Ref<HBNumberWithUnitFormatter> made = HBNumberWithUnitFormatter::alloc()->init();
  made->setLocaleIdentifier(QString::fromUtf8(locale));
  made->setMaximumFractionDigits(2);
  made->setUnitFactor(QString::fromUtf8(unit), factor);
  return made;
}

TEST(HBNumberWithUnitFormatter, SetUpAsAPlainDecimalFormatter) {
  const Ref<HBNumberWithUnitFormatter> f = HBNumberWithUnitFormatter::alloc()->init();
  EXPECT_EQ(f->unit(), u""_qs);
  EXPECT_EQ(f->factor(), 1.0);
  EXPECT_EQ(f->numberStyle(), NSNumberFormatterDecimalStyle);
  EXPECT_EQ(f->formatterBehavior(), NSNumberFormatterBehavior10_4);
  // With the empty unit the text still ends in the space before it.
  f->setLocaleIdentifier(u"en_US"_qs);
  EXPECT_EQ(f->stringForObjectValue(NSNumber::numberWithDouble(1234.5)), u"1,234.5 "_qs);
  f->setUnitFactor(u"cm"_qs, 2);
  f->awakeFromNib();
  EXPECT_EQ(f->unit(), u""_qs);
  EXPECT_EQ(f->factor(), 1.0);
}

TEST(HBNumberWithUnitFormatter, TextsAreScaledAndCarryTheUnit) {
  struct Row {
    const char* name;
    Ref<HBNumberWithUnitFormatter> f;
    Id value;
    QString expected;
  };
  const Row rows[] = {
      {"PercentOfAFraction", formatter("en_US", "%", 100), NSNumber::numberWithDouble(0.25), u"25 %"_qs},
      {"PointsAsCentimetres", formatter("en_US", "cm", kCentimetresPerPoint), NSNumber::numberWithInt(72),
       u"2.54 cm"_qs},
      {"GermanSeparators", formatter("de_DE", "cm", kCentimetresPerPoint), NSNumber::numberWithInt(72000),
       u"2.540 cm"_qs},
      {"GermanFraction", formatter("de_DE", "cm", 1), NSNumber::numberWithDouble(1.5), u"1,5 cm"_qs},
      {"NumericString", formatter("en_US", "in", 2), Id(u"1.5"_qs), u"3 in"_qs},
      {"NilIsEmpty", formatter("en_US", "cm", 1), nullptr, u""_qs},
      {"EmptyStringIsEmpty", formatter("en_US", "cm", 1), Id(u""_qs), u""_qs},
      {"OtherObjectHasNoText", formatter("en_US", "cm", 1), NSNumber::classObject(), QString()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const QString text = row.f->stringForObjectValue(row.value);
    EXPECT_EQ(text, row.expected);
    EXPECT_EQ(text.isNull(), row.expected.isNull());
  }
}

TEST(HBNumberWithUnitFormatter, TypedTextsLoseTheUnitAndAreDividedByTheFactor) {
  struct Row {
    const char* name;
    Ref<HBNumberWithUnitFormatter> f;
    QString text;
    std::optional<double> expected;  // nullopt: refused; NaN: no value
  };
  const double none = std::nan("");
  const Row rows[] = {
      {"PercentAsShown", formatter("en_US", "%", 100), u"25 %"_qs, 0.25},
      {"PercentWithoutSpace", formatter("en_US", "%", 100), u"25%"_qs, 0.25},
      {"PercentWithoutUnit", formatter("en_US", "%", 100), u"25"_qs, 0.25},
      {"EnglishCentimetres", formatter("en_US", "cm", kCentimetresPerPoint), u"2.54 cm"_qs, 72},
      {"EnglishGrouping", formatter("en_US", "cm", 1), u"1,234.5 cm"_qs, 1234.5},
      {"GermanCentimetres", formatter("de_DE", "cm", kCentimetresPerPoint), u"2,54 cm"_qs, 72},
      {"GermanGrouping", formatter("de_DE", "cm", 1), u"1.234,5cm"_qs, 1234.5},
      {"UnitInFront", formatter("de_DE", "cm", 1), u"cm 3"_qs, 3},
      {"EmptyIsNoValue", formatter("en_US", "cm", 1), u""_qs, none},
      {"UnitAloneIsNoValue", formatter("en_US", "cm", 1), u"cm"_qs, none},
      {"Letters", formatter("en_US", "cm", 1), u"abc cm"_qs, std::nullopt},
      {"OtherUnit", formatter("de_DE", "cm", 1), u"12 kg"_qs, std::nullopt},
      {"GermanWord", formatter("de_DE", "cm", 1), u"zwölf cm"_qs, std::nullopt},
      {"TwoNumbers", formatter("en_US", "cm", 1), u"1 cm 2"_qs, std::nullopt},
      {"ZeroFactorReadsNothingBack", formatter("en_US", "cm", 0), u"5 cm"_qs, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Id value = Id(u"untouched"_qs);
    QString description;
    const bool parsed = row.f->getObjectValueForStringErrorDescription(&value, row.text, &description);
    if (!row.expected) {
      EXPECT_FALSE(parsed);
      EXPECT_FALSE(description.isEmpty());
      continue;
    }
    ASSERT_TRUE(parsed) << description.toStdString();
    if (std::isnan(*row.expected)) {
      EXPECT_FALSE(value);
      continue;
    }
    ASSERT_TRUE(value.as<NSNumber>());
    EXPECT_NEAR(value.as<NSNumber>()->doubleValue(), *row.expected, 1e-9);
  }
}

TEST(HBNumberWithUnitFormatter, CopiesKeepTheUnitAndFactor) {
  const Ref<HBNumberWithUnitFormatter> copy =
      formatter("de_DE", "cm", kCentimetresPerPoint)->copy().as<HBNumberWithUnitFormatter>();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->unit(), u"cm"_qs);
  EXPECT_EQ(copy->factor(), kCentimetresPerPoint);
  EXPECT_EQ(copy->stringForObjectValue(NSNumber::numberWithInt(72)), u"2,54 cm"_qs);
}

}  // namespace
