// HBNumberFormatter: the nil symbol both ways and lenient percentages typed without spaces or
// sign, in English (United States) and German (Germany); bad texts are refused.
#include "HBFoundation/ValueTypes/HBNumberFormatter.h"

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace {

Ref<HBNumberFormatter> formatter(const char* locale, NSNumberFormatterStyle style, bool lenient) {
  const Ref<HBNumberFormatter> made = HBNumberFormatter::alloc()->init();
  made->setNumberStyle(style);
  made->setLenient(lenient);
  made->setLocaleIdentifier(QString::fromUtf8(locale));
  return made;
}

struct ParseRow {
  const char* name;
  const char* locale;
  NSNumberFormatterStyle style;
  bool lenient;
  QString text;
  std::optional<double> expected;  // nullopt: refused; NaN: no value
};

constexpr auto kPercent = NSNumberFormatterPercentStyle;
constexpr auto kDecimal = NSNumberFormatterDecimalStyle;
const double kNoValue = std::nan("");

class HBNumberFormatterParse : public testing::TestWithParam<ParseRow> {};

TEST_P(HBNumberFormatterParse, ReadsTheNumberOrRefuses) {
  const ParseRow& row = GetParam();
  const Ref<HBNumberFormatter> f = formatter(row.locale, row.style, row.lenient);
  Id value = Id(u"untouched"_qs);
  Ref<NSError> error;
  const bool parsed = f->getObjectValueForStringRangeError(&value, row.text, nullptr, &error);
  if (!row.expected) {
    EXPECT_FALSE(parsed) << NS::description(value).toStdString();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 2048);
    return;
  }
  ASSERT_TRUE(parsed) << (error ? error->localizedDescription().toStdString() : std::string());
  if (std::isnan(*row.expected)) {
    EXPECT_FALSE(value);
    return;
  }
  ASSERT_TRUE(value.as<NSNumber>()) << NS::description(value).toStdString();
  EXPECT_NEAR(value.as<NSNumber>()->doubleValue(), *row.expected, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HBNumberFormatterParse,
    testing::Values(
        // Lenient percentages: the sign may be left out, spaces anywhere are ignored.
        ParseRow{"EnPercentWithSign", "en_US", kPercent, true, u"50%"_qs, 0.5},
        ParseRow{"EnPercentWithoutSign", "en_US", kPercent, true, u"50"_qs, 0.5},
        ParseRow{"EnPercentDecimalWithoutSign", "en_US", kPercent, true, u"12.5"_qs, 0.125},
        ParseRow{"EnPercentSpacesInside", "en_US", kPercent, true, u" 1 2 . 5 % "_qs, 0.125},
        ParseRow{"EnPercentGrouping", "en_US", kPercent, true, u"1,250"_qs, 12.5},
        ParseRow{"EnPercentNegative", "en_US", kPercent, true, u"-5"_qs, -0.05},
        ParseRow{"DePercentWithoutSign", "de_DE", kPercent, true, u"12,5"_qs, 0.125},
        ParseRow{"DePercentAsWritten", "de_DE", kPercent, true, u"12,5\u00A0%"_qs, 0.125},
        ParseRow{"DePercentTypedSpaceBeforeSign", "de_DE", kPercent, true, u"12 ,5 %"_qs, 0.125},
        ParseRow{"DePercentNoSpace", "de_DE", kPercent, true, u"12,5%"_qs, 0.125},
        ParseRow{"DePercentGrouping", "de_DE", kPercent, true, u"1.250"_qs, 12.5},
        ParseRow{"DePercentSmallFraction", "de_DE", kPercent, true, u"0,5"_qs, 0.005},
        ParseRow{"EmptyIsNoValue", "de_DE", kPercent, true, u""_qs, kNoValue},
        ParseRow{"SpacesOnlyIsNoValue", "en_US", kPercent, true, u"   "_qs, kNoValue},
        ParseRow{"NullIsNoValue", "en_US", kDecimal, false, QString(), kNoValue},
        ParseRow{"EnPercentLetters", "en_US", kPercent, true, u"half"_qs, std::nullopt},
        ParseRow{"EnPercentTrailingLetters", "en_US", kPercent, true, u"50 percent"_qs, std::nullopt},
        ParseRow{"DePercentSignAlone", "de_DE", kPercent, true, u"%"_qs, std::nullopt},
        ParseRow{"DePercentTwoSigns", "de_DE", kPercent, true, u"5%%"_qs, std::nullopt},
        // Strict percent style: the platform's rule, the sign is required.
        ParseRow{"StrictPercentNeedsSign", "en_US", kPercent, false, u"50"_qs, std::nullopt},
        ParseRow{"StrictPercentWithSign", "en_US", kPercent, false, u"50%"_qs, 0.5},
        // Decimal style is the platform's.
        ParseRow{"EnDecimal", "en_US", kDecimal, true, u"1,234.5"_qs, 1234.5},
        ParseRow{"DeDecimal", "de_DE", kDecimal, true, u"1.234,5"_qs, 1234.5},
        ParseRow{"DecimalLetters", "de_DE", kDecimal, true, u"zwölf"_qs, std::nullopt}),
    [](const testing::TestParamInfo<ParseRow>& info) { return std::string(info.param.name); });

TEST(HBNumberFormatter, NilSymbolStandsForNoValueBothWays) {
  const Ref<HBNumberFormatter> f = formatter("en_US", kDecimal, true);
  // The platform's empty default: no text at all.
  EXPECT_TRUE(f->stringForObjectValue(nullptr).isNull());
  f->setNilSymbol(u"–"_qs);
  EXPECT_EQ(f->stringForObjectValue(nullptr), u"–"_qs);
  EXPECT_EQ(f->stringForObjectValue(NSNumber::numberWithDouble(2.5)), u"2.5"_qs);
  Id value = NSNumber::numberWithInt(1);
  EXPECT_TRUE(f->getObjectValueForStringErrorDescription(&value, u"–"_qs, nullptr));
  EXPECT_FALSE(value);
  // Also in the percent style, before any sign is added.
  f->setNumberStyle(kPercent);
  value = NSNumber::numberWithInt(1);
  EXPECT_TRUE(f->getObjectValueForStringErrorDescription(&value, u"–"_qs, nullptr));
  EXPECT_FALSE(value);
}

TEST(HBNumberFormatter, ARefusedRangeEndsAtItsStart) {
  const Ref<HBNumberFormatter> f = formatter("de_DE", kPercent, true);
  const QString text = u"Wert: 12,5 und mehr"_qs;
  Id value;
  NSRange good{6, 4};
  ASSERT_TRUE(f->getObjectValueForStringRangeError(&value, text, &good, nullptr));
  EXPECT_NEAR(value.as<NSNumber>()->doubleValue(), 0.125, 1e-12);
  NSRange bad{6, 8};
  EXPECT_FALSE(f->getObjectValueForStringRangeError(&value, text, &bad, nullptr));
  EXPECT_EQ(bad, (NSRange{6, 0}));
}

TEST(HBNumberFormatter, CopiesAreNumberFormattersOfThisKind) {
  const Ref<HBNumberFormatter> f = formatter("de_DE", kPercent, true);
  f->setNilSymbol(u"n/a"_qs);
  f->setMaximumFractionDigits(1);
  const Ref<HBNumberFormatter> copy = f->copy().as<HBNumberFormatter>();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->stringForObjectValue(nullptr), u"n/a"_qs);
  EXPECT_EQ(copy->stringForObjectValue(NSNumber::numberWithDouble(0.1234)), u"12,3\u00A0%"_qs);
  Id value;
  ASSERT_TRUE(copy->getObjectValueForStringErrorDescription(&value, u"7"_qs, nullptr));
  EXPECT_NEAR(value.as<NSNumber>()->doubleValue(), 0.07, 1e-12);
}

}  // namespace
