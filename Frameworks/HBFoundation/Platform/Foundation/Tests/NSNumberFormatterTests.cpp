// NSNumberFormatter: styles and settings in several locales, and which texts parse (whole texts only).
#include "HBFoundation/Platform/Foundation/NSNumberFormatter.h"

#include "HBFoundation/Platform/Foundation/NSDecimalNumber.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace {

using Configure = std::function<void(NSNumberFormatter&)>;

Ref<NSNumberFormatter> formatter(const char* locale, NSNumberFormatterStyle style, bool lenient = false) {
  const Ref<NSNumberFormatter> made = NSNumberFormatter::alloc()->init();
  made->setNumberStyle(style);
  if (locale) made->setLocaleIdentifier(QString::fromUtf8(locale));
  made->setLenient(lenient);
  return made;
}

Ref<NSNumber> num(double value) { return NSNumber::numberWithDouble(value); }

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// MARK: Formatting

struct FormatRow {
  const char* name;
  const char* locale;
  NSNumberFormatterStyle style;
  Ref<NSNumber> number;
  const char* expected;  // UTF-8; U+00A0 and the Arabic marks written out
};

TEST(NSNumberFormatter, FormatsEachStyleInTheLocalesConventions) {
  const FormatRow rows[] = {
      {"NoStyleWholeNoGrouping", "en_US", NSNumberFormatterNoStyle, num(1234.5), "1234"},  // half even
      {"DecimalEnglish", "en_US", NSNumberFormatterDecimalStyle, num(1234.5678), "1,234.568"},
      {"DecimalGerman", "de_DE", NSNumberFormatterDecimalStyle, num(1234.5678), "1.234,568"},
      {"HyphenatedIdentifier", "de-DE", NSNumberFormatterDecimalStyle, num(1234.5678), "1.234,568"},
      {"DecimalFrenchNarrowSpace", "fr_FR", NSNumberFormatterDecimalStyle, num(1234.5), "1\u202f234,5"},
      {"DecimalArabicIndicDigits", "ar", NSNumberFormatterDecimalStyle, num(-1234.5),
       "\u061c-\u0661\u066c\u0662\u0663\u0664\u066b\u0665"},
      {"CurrencyEnglish", "en_US", NSNumberFormatterCurrencyStyle, num(1234.5), "$1,234.50"},
      {"CurrencyGerman", "de_DE", NSNumberFormatterCurrencyStyle, num(1234.5), "1.234,50\u00a0€"},
      {"PercentEnglish", "en_US", NSNumberFormatterPercentStyle, num(0.5), "50%"},
      {"PercentGerman", "de_DE", NSNumberFormatterPercentStyle, num(0.5), "50\u00a0%"},
      {"Scientific", "en_US", NSNumberFormatterScientificStyle, num(1234.5678), "1.2345678E3"},
      {"SpellOut", "en_US", NSNumberFormatterSpellOutStyle, num(1234.5),
       "one thousand two hundred thirty-four point five"},
      {"Ordinal", "en_US", NSNumberFormatterOrdinalStyle, NSNumber::numberWithInt(23), "23rd"},
      {"CurrencyISOCode", "en_US", NSNumberFormatterCurrencyISOCodeStyle, num(1234.5), "USD\u00a01,234.50"},
      {"CurrencyPlural", "en_US", NSNumberFormatterCurrencyPluralStyle, num(1234.5), "1,234.50 US dollars"},
      {"AccountingNegativeInParentheses", "en_US", NSNumberFormatterCurrencyAccountingStyle, num(-1234.5),
       "($1,234.50)"},
      {"BooleanAsInteger", "en_US", NSNumberFormatterDecimalStyle, NSNumber::yes(), "1"},
      {"UnsignedBeyondInt64IsExact", "en_US", NSNumberFormatterDecimalStyle,
       NSNumber::numberWithUnsignedLongLong(UINT64_MAX), "18,446,744,073,709,551,615"},
      {"DecimalNumberIsExact", "en_US", NSNumberFormatterDecimalStyle,
       NSDecimalNumber::decimalNumberWithString(u"12345678901234567890.125"_qs), "12,345,678,901,234,567,890.125"},
      {"NotANumber", "en_US", NSNumberFormatterDecimalStyle, num(std::nan("")), "NaN"},
      {"DecimalNotANumber", "en_US", NSNumberFormatterDecimalStyle, NSDecimalNumber::notANumber(), "NaN"},
      {"PositiveInfinity", "en_US", NSNumberFormatterDecimalStyle, num(kInfinity), "∞"},
      {"NegativeInfinity", "en_US", NSNumberFormatterDecimalStyle, num(-kInfinity), "-∞"},
  };
  for (const FormatRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(formatter(row.locale, row.style)->stringFromNumber(row.number), text(row.expected));
  }
}

struct SettingRow {
  const char* name;
  Configure configure;  // applied to an en_US decimal formatter
  Ref<NSNumber> number;
  const char* expected;
};

TEST(NSNumberFormatter, SettingsShapeTheText) {
  const SettingRow rows[] = {
      {"TwoDecimalsShown", [](NSNumberFormatter& f) { f.setMaximumFractionDigits(2); f.setMinimumFractionDigits(2); },
       num(1234.5), "1,234.50"},
      {"UpToFiftyDecimals", [](NSNumberFormatter& f) { f.setMaximumFractionDigits(50); f.setMinimumFractionDigits(0); },
       num(1.0 / 3), "0.3333333333333333"},  // ICU writes the shortest digits that read back as the double
      {"NoGrouping", [](NSNumberFormatter& f) { f.setUsesGroupingSeparator(false); }, num(1234567), "1234567"},
      {"ThousandSeparatorsOff", [](NSNumberFormatter& f) { f.setHasThousandSeparators(false); }, num(1234567),
       "1234567"},
      {"IndianGrouping", [](NSNumberFormatter& f) { f.setSecondaryGroupingSize(2); }, num(1234567), "12,34,567"},
      {"SignificantDigits",
       [](NSNumberFormatter& f) { f.setUsesSignificantDigits(true); f.setMaximumSignificantDigits(3); },
       num(1234.5), "1,230"},
      {"MinimumIntegerDigits", [](NSNumberFormatter& f) { f.setMinimumIntegerDigits(3); }, num(5), "005"},
      {"NoIntegerDigitsAlwaysSeparator",  // how seconds' fractions are written: ".25"
       [](NSNumberFormatter& f) {
         f.setMinimumIntegerDigits(0);
         f.setMinimumFractionDigits(1);
         f.setMaximumFractionDigits(8);
         f.setAlwaysShowsDecimalSeparator(true);
       },
       num(0.25), ".25"},
      {"AlwaysShowsSeparator",
       [](NSNumberFormatter& f) { f.setMaximumFractionDigits(0); f.setAlwaysShowsDecimalSeparator(true); },
       num(5), "5."},
      {"HalfEvenByDefault", [](NSNumberFormatter& f) { f.setMaximumFractionDigits(0); }, num(2.5), "2"},
      {"HalfUp",
       [](NSNumberFormatter& f) { f.setMaximumFractionDigits(0); f.setRoundingMode(NSNumberFormatterRoundHalfUp); },
       num(2.5), "3"},
      {"Up", [](NSNumberFormatter& f) { f.setMaximumFractionDigits(0); f.setRoundingMode(NSNumberFormatterRoundUp); },
       num(1.1), "2"},
      {"Ceiling",
       [](NSNumberFormatter& f) { f.setMaximumFractionDigits(0); f.setRoundingMode(NSNumberFormatterRoundCeiling); },
       num(-1.5), "-1"},
      {"Floor",
       [](NSNumberFormatter& f) { f.setMaximumFractionDigits(0); f.setRoundingMode(NSNumberFormatterRoundFloor); },
       num(1.9), "1"},
      {"RoundingIncrement", [](NSNumberFormatter& f) { f.setRoundingIncrement(num(0.25)); }, num(1.3),
       "1.25"},
      {"IntegerMultiplier", [](NSNumberFormatter& f) { f.setMultiplier(num(1000)); }, num(1.5), "1,500"},
      {"FractionalMultiplier", [](NSNumberFormatter& f) { f.setMultiplier(num(0.5)); }, num(5), "2.5"},
      {"SwappedSeparators",
       [](NSNumberFormatter& f) { f.setDecimalSeparator(u","_qs); f.setGroupingSeparator(u"."_qs); },
       num(1234.5), "1.234,5"},
      {"MinusSign", [](NSNumberFormatter& f) { f.setMinusSign(u"\u2212"_qs); }, num(-3), "\u22123"},
      {"Affixes",
       [](NSNumberFormatter& f) { f.setPositivePrefix(u"+"_qs); f.setNegativeSuffix(u"-"_qs); f.setNegativePrefix(u""_qs); },
       num(5), "+5"},
      {"NegativeAffixes",
       [](NSNumberFormatter& f) { f.setNegativePrefix(u""_qs); f.setNegativeSuffix(u" CR"_qs); }, num(-5),
       "5 CR"},
      {"PositiveFormat", [](NSNumberFormatter& f) { f.setPositiveFormat(u"#,##0.000"_qs); }, num(1234.5),
       "1,234.500"},
      {"NegativeFormatParentheses",
       [](NSNumberFormatter& f) { f.setPositiveFormat(u"#,##0.00"_qs); f.setNegativeFormat(u"(#,##0.00)"_qs); },
       num(-1), "(1.00)"},
      {"Padding",
       [](NSNumberFormatter& f) { f.setFormatWidth(6); f.setPaddingCharacter(u"*"_qs); }, num(42), "****42"},
      {"ZeroSymbolHidesZero", [](NSNumberFormatter& f) { f.setZeroSymbol(u""_qs); }, num(0), ""},
      {"ZeroSymbolLeavesOthers", [](NSNumberFormatter& f) { f.setZeroSymbol(u"nil"_qs); }, num(0.5), "0.5"},
      {"NotANumberSymbol", [](NSNumberFormatter& f) { f.setNotANumberSymbol(u"–"_qs); }, num(std::nan("")),
       "–"},
      {"InfinitySymbols",
       [](NSNumberFormatter& f) { f.setNegativeInfinitySymbol(u"-inf"_qs); }, num(-kInfinity), "-inf"},
      {"PositiveInfinitySymbol",
       [](NSNumberFormatter& f) { f.setPositiveInfinitySymbol(u"inf"_qs); }, num(kInfinity), "inf"},
  };
  for (const SettingRow& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSNumberFormatter> f = formatter("en_US", NSNumberFormatterDecimalStyle);
    row.configure(*f);
    EXPECT_EQ(f->stringFromNumber(row.number), text(row.expected));
  }
}

TEST(NSNumberFormatter, CurrencySettings) {
  const Ref<NSNumberFormatter> f = formatter("en_US", NSNumberFormatterCurrencyStyle);
  EXPECT_EQ(f->currencyCode(), u"USD"_qs);
  EXPECT_EQ(f->currencySymbol(), u"$"_qs);
  EXPECT_EQ(f->minimumFractionDigits(), 2u);
  EXPECT_EQ(f->positiveFormat(), u"¤#,##0.00"_qs);
  EXPECT_EQ(f->negativeFormat(), u"-¤#,##0.00"_qs);
  f->setCurrencyCode(u"EUR"_qs);
  EXPECT_EQ(f->stringFromNumber(num(3)), u"€3.00"_qs);
  EXPECT_EQ(f->currencySymbol(), u"€"_qs);
  f->setCurrencySymbol(u"EUR "_qs);
  EXPECT_EQ(f->stringFromNumber(num(3)), u"EUR 3.00"_qs);
  // The number part is moved behind the symbol, as the currency formatter of the system does.
  f->setPositiveFormat(u"#,##0.00\u00a0¤"_qs);
  f->setNegativeFormat(u"(#,##0.00\u00a0¤)"_qs);
  EXPECT_EQ(f->stringFromNumber(num(-3)), u"(3.00\u00a0EUR )"_qs);
  f->setCurrencyDecimalSeparator(u"_"_qs);
  EXPECT_EQ(f->stringFromNumber(num(1.5)), u"1_50\u00a0EUR "_qs);
}

TEST(NSNumberFormatter, AlwaysHasALocale) {
  const Ref<NSNumberFormatter> plain = NSNumberFormatter::alloc()->init();
  ASSERT_TRUE(plain->locale());
  EXPECT_EQ(plain->locale()->localeIdentifier(), NSLocale::currentLocale()->localeIdentifier());
  plain->setLocaleIdentifier(u"de_DE"_qs);
  ASSERT_TRUE(plain->locale());
  EXPECT_EQ(plain->locale()->localeIdentifier(), u"de_DE"_qs);
  plain->setLocale(NSLocale::localeWithLocaleIdentifier(u"fr_FR"_qs));
  EXPECT_EQ(plain->localeIdentifier(), u"fr_FR"_qs);
  EXPECT_EQ(plain->decimalSeparator(), u","_qs);
  plain->setLocale(nullptr);
  EXPECT_EQ(plain->locale()->localeIdentifier(), NSLocale::currentLocale()->localeIdentifier());
}

TEST(NSNumberFormatter, StyleDefaultsAreReadable) {
  const Ref<NSNumberFormatter> decimal = formatter("en_US", NSNumberFormatterDecimalStyle);
  EXPECT_EQ(decimal->maximumFractionDigits(), 3u);
  EXPECT_EQ(decimal->minimumFractionDigits(), 0u);
  EXPECT_TRUE(decimal->usesGroupingSeparator());
  EXPECT_EQ(decimal->groupingSize(), 3u);
  EXPECT_EQ(decimal->decimalSeparator(), u"."_qs);
  EXPECT_EQ(decimal->groupingSeparator(), u","_qs);
  EXPECT_EQ(decimal->minusSign(), u"-"_qs);
  EXPECT_EQ(decimal->negativePrefix(), u"-"_qs);
  EXPECT_FALSE(decimal->multiplier());
  EXPECT_EQ(decimal->roundingMode(), NSNumberFormatterRoundHalfEven);
  EXPECT_EQ(decimal->notANumberSymbol(), u"NaN"_qs);
  EXPECT_EQ(decimal->positiveInfinitySymbol(), u"∞"_qs);
  EXPECT_EQ(decimal->negativeInfinitySymbol(), u"-∞"_qs);
  const Ref<NSNumberFormatter> german = formatter("de_DE", NSNumberFormatterDecimalStyle);
  EXPECT_EQ(german->decimalSeparator(), u","_qs);
  EXPECT_EQ(german->groupingSeparator(), u"."_qs);
  const Ref<NSNumberFormatter> percent = formatter("en_US", NSNumberFormatterPercentStyle);
  EXPECT_EQ(percent->multiplier()->longLongValue(), 100);
  EXPECT_EQ(percent->percentSymbol(), u"%"_qs);
  EXPECT_EQ(percent->positiveSuffix(), u"%"_qs);
  const Ref<NSNumberFormatter> none = NSNumberFormatter::alloc()->init();
  EXPECT_EQ(none->numberStyle(), NSNumberFormatterNoStyle);
  EXPECT_EQ(none->maximumFractionDigits(), 0u);
  EXPECT_FALSE(none->usesGroupingSeparator());
  EXPECT_EQ(formatter("en_US", NSNumberFormatterSpellOutStyle)->decimalSeparator(), u"."_qs);
}

// A style owns digits and patterns; symbols, leniency and bounds outlive it. A locale change
// keeps every explicit setting. Each change reaches the next text although the ICU formatter
// was already built.
TEST(NSNumberFormatter, LaterSettingsRebuildTheCachedFormatter) {
  const Ref<NSNumberFormatter> f = formatter("en_US", NSNumberFormatterDecimalStyle);
  EXPECT_EQ(f->stringFromNumber(num(1234.5)), u"1,234.5"_qs);
  f->setMinimumFractionDigits(2);
  f->setGroupingSeparator(u"'"_qs);
  f->setLenient(true);
  f->setMinimum(num(0));
  EXPECT_EQ(f->stringFromNumber(num(1234.5)), u"1'234.50"_qs);
  f->setLocaleIdentifier(u"de_DE"_qs);
  EXPECT_EQ(f->stringFromNumber(num(1234.5)), u"1'234,50"_qs);
  f->setNumberStyle(NSNumberFormatterPercentStyle);
  EXPECT_EQ(f->stringFromNumber(num(12.345)), u"1'234\u00a0%"_qs);
  EXPECT_TRUE(f->isLenient());
  EXPECT_TRUE(f->minimum());
  EXPECT_EQ(f->minimumFractionDigits(), 0u);
  // A format carries its own digits: an earlier explicit digit count does not override it.
  f->setNumberStyle(NSNumberFormatterDecimalStyle);
  f->setMaximumFractionDigits(1);
  f->setPositiveFormat(u"0.000"_qs);
  EXPECT_EQ(f->stringFromNumber(num(2)), u"2,000"_qs);
  EXPECT_EQ(f->maximumFractionDigits(), 3u);
}

TEST(NSNumberFormatter, ObjectValuesAndClassLevelText) {
  const Ref<NSNumberFormatter> f = formatter("en_US", NSNumberFormatterDecimalStyle);
  EXPECT_TRUE(f->stringForObjectValue(nullptr).isNull());
  EXPECT_TRUE(f->stringForObjectValue(u"12"_qs).isNull());
  EXPECT_EQ(f->stringForObjectValue(num(12.5)), u"12.5"_qs);
  EXPECT_TRUE(f->stringFromNumber(nullptr).isNull());
  EXPECT_EQ(NSNumberFormatter::localizedStringFromNumberNumberStyle(num(0.25), NSNumberFormatterPercentStyle),
            u"25%"_qs);
}

TEST(NSNumberFormatter, CopyKeepsEverySetting) {
  const Ref<NSNumberFormatter> f = formatter("de_DE", NSNumberFormatterCurrencyStyle, true);
  f->setZeroSymbol(u"-"_qs);
  f->setCurrencySymbol(u"EUR"_qs);
  f->setMaximum(num(10));
  const Ref<NSNumberFormatter> copy = f->copy().as<NSNumberFormatter>();
  ASSERT_TRUE(copy);
  ASSERT_NE(copy, f);
  EXPECT_EQ(copy->stringFromNumber(num(0)), u"-"_qs);
  EXPECT_EQ(copy->stringFromNumber(num(1.5)), f->stringFromNumber(num(1.5)));
  EXPECT_TRUE(copy->isLenient());
  EXPECT_FALSE(copy->numberFromString(u"11"_qs));
  f->setCurrencySymbol(u"€"_qs);
  EXPECT_EQ(copy->currencySymbol(), u"EUR"_qs);
}

// MARK: Parsing

struct ParseRow {
  const char* name;
  const char* locale;
  NSNumberFormatterStyle style;
  bool lenient;
  const char* text;
  std::optional<double> expected;  // nullopt: refused
};

class NSNumberFormatterParse : public testing::TestWithParam<ParseRow> {};

TEST_P(NSNumberFormatterParse, AcceptsWholeNumbersOfTheFormOnly) {
  const ParseRow& row = GetParam();
  const Ref<NSNumberFormatter> f = formatter(row.locale, row.style, row.lenient);
  const Ref<NSNumber> parsed = f->numberFromString(text(row.text));
  Id value;
  QString description;
  const bool accepted = f->getObjectValueForStringErrorDescription(&value, text(row.text), &description);
  if (!row.expected) {
    EXPECT_FALSE(parsed) << parsed->description().toStdString();
    EXPECT_FALSE(value);
    // The nil symbol is no number, but it is not refused either: it stands for "no value".
    EXPECT_EQ(accepted, text(row.text) == f->nilSymbol());
    EXPECT_EQ(description.isEmpty(), accepted);
    return;
  }
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(NS::isEqual(value, parsed));
  if (std::isnan(*row.expected)) {
    EXPECT_TRUE(std::isnan(parsed->doubleValue()));
  } else {
    EXPECT_DOUBLE_EQ(parsed->doubleValue(), *row.expected);
  }
}

constexpr auto S = false;  // strict
constexpr auto L = true;   // lenient
constexpr NSNumberFormatterStyle kDecimal = NSNumberFormatterDecimalStyle;
constexpr NSNumberFormatterStyle kCurrency = NSNumberFormatterCurrencyStyle;
constexpr NSNumberFormatterStyle kPercent = NSNumberFormatterPercentStyle;

INSTANTIATE_TEST_SUITE_P(
    Rows, NSNumberFormatterParse,
    testing::Values(
        ParseRow{"EnglishGrouped", "en_US", kDecimal, S, "1,234.5", 1234.5},
        ParseRow{"EnglishUngrouped", "en_US", kDecimal, S, "1234.5", 1234.5},
        ParseRow{"EnglishGermanText", "en_US", kDecimal, S, "1.234,5", std::nullopt},  // 1.234 then garbage
        ParseRow{"EnglishGermanTextLenient", "en_US", kDecimal, L, "1.234,5", std::nullopt},
        ParseRow{"EnglishMisplacedGrouping", "en_US", kDecimal, S, "12,34", std::nullopt},
        ParseRow{"EnglishMisplacedGroupingLenient", "en_US", kDecimal, L, "12,34", 1234},  // ICU forgives
        ParseRow{"EnglishGroupingEveryDigit", "en_US", kDecimal, L, "1,2,3,4", std::nullopt},
        ParseRow{"EnglishTrailingGrouping", "en_US", kDecimal, S, "1,234,", std::nullopt},
        ParseRow{"TrailingGarbage", "en_US", kDecimal, S, "12abc", std::nullopt},
        ParseRow{"TrailingGarbageLenient", "en_US", kDecimal, L, "12abc", std::nullopt},
        ParseRow{"Empty", "en_US", kDecimal, S, "", std::nullopt},  // the nil symbol: no number, no failure
        ParseRow{"MinusAlone", "en_US", kDecimal, S, "-", std::nullopt},
        ParseRow{"SpacesAlone", "en_US", kDecimal, L, "   ", std::nullopt},
        ParseRow{"Negative", "en_US", kDecimal, S, "-5", -5},
        ParseRow{"MathMinus", "en_US", kDecimal, S, "\u22125", -5},
        ParseRow{"PlusStrict", "en_US", kDecimal, S, "+5", std::nullopt},
        ParseRow{"PlusLenient", "en_US", kDecimal, L, "+5", 5},
        ParseRow{"SpacesStrict", "en_US", kDecimal, S, " 5 ", std::nullopt},
        ParseRow{"SpacesLenient", "en_US", kDecimal, L, " 5 ", 5},
        ParseRow{"Exponent", "en_US", kDecimal, S, "1e3", 1000},  // ICU reads exponents in every style
        ParseRow{"Parentheses", "en_US", kDecimal, L, "(5)", std::nullopt},
        ParseRow{"NaN", "en_US", kDecimal, S, "NaN", std::nan("")},
        ParseRow{"Infinity", "en_US", kDecimal, S, "∞", kInfinity},
        ParseRow{"NegativeInfinity", "en_US", kDecimal, S, "-∞", -kInfinity},
        ParseRow{"GermanGrouped", "de_DE", kDecimal, S, "1.234,5", 1234.5},
        ParseRow{"GermanUngrouped", "de_DE", kDecimal, S, "1234,5", 1234.5},
        ParseRow{"GermanEnglishText", "de_DE", kDecimal, S, "1,234.5", std::nullopt},
        ParseRow{"GermanEnglishTextLenient", "de_DE", kDecimal, L, "1,234.5", std::nullopt},
        ParseRow{"GermanMisplacedGrouping", "de_DE", kDecimal, S, "1.2.3", std::nullopt},
        ParseRow{"CurrencyWithSymbol", "en_US", kCurrency, S, "$1,234.50", 1234.5},
        ParseRow{"CurrencyNegative", "en_US", kCurrency, S, "-$5.00", -5},
        ParseRow{"CurrencyWithoutSymbol", "en_US", kCurrency, S, "1,234.50", std::nullopt},
        ParseRow{"CurrencyWithoutSymbolLenient", "en_US", kCurrency, L, "1,234.50", 1234.5},
        ParseRow{"CurrencyISOCodeLenient", "en_US", kCurrency, L, "USD 1,234.50", 1234.5},
        ParseRow{"CurrencyGerman", "de_DE", kCurrency, S, "1.234,50\u00a0€", 1234.5},
        ParseRow{"CurrencyGermanPlainSpace", "de_DE", kCurrency, S, "1.234,50 €", std::nullopt},  // not the form
        ParseRow{"CurrencyGermanPlainSpaceLenient", "de_DE", kCurrency, L, "1.234,50 €", 1234.5},
        ParseRow{"CurrencyGermanWithoutSymbol", "de_DE", kCurrency, S, "1.234,50", std::nullopt},
        ParseRow{"CurrencyGermanWithoutSymbolLenient", "de_DE", kCurrency, L, "1.234,50", 1234.5},
        ParseRow{"PercentWithSign", "en_US", kPercent, S, "50%", 0.5},
        ParseRow{"PercentWithoutSign", "en_US", kPercent, S, "50", std::nullopt},
        ParseRow{"PercentWithoutSignLenient", "en_US", kPercent, L, "50", 0.5},
        ParseRow{"PercentSpaceLenient", "en_US", kPercent, L, "50 %", 0.5},
        ParseRow{"PercentGerman", "de_DE", kPercent, S, "50\u00a0%", 0.5},
        ParseRow{"ArabicIndicDigits", "ar", kDecimal, S, "\u0661\u066c\u0662\u0663\u0664\u066b\u0665", 1234.5},
        ParseRow{"ArabicNegative", "ar", kDecimal, S, "\u061c-\u0661\u0662", -12},
        ParseRow{"ArabicWestern", "ar", kDecimal, S, "1234.5", std::nullopt},
        ParseRow{"SpelledOut", "en_US", NSNumberFormatterSpellOutStyle, S, "one hundred twenty-three", 123},
        ParseRow{"SpelledOutGarbage", "en_US", NSNumberFormatterSpellOutStyle, S, "one hundred apples",
                 std::nullopt}),
    [](const testing::TestParamInfo<ParseRow>& info) { return std::string(info.param.name); });

TEST(NSNumberFormatter, EveryStyleReadsBackWhatItWrites) {
  const char* locales[] = {"en_US", "de_DE", "fr_FR", "ar", "he", "ja_JP"};
  const NSNumberFormatterStyle styles[] = {NSNumberFormatterDecimalStyle, NSNumberFormatterCurrencyStyle,
                                           NSNumberFormatterPercentStyle, NSNumberFormatterScientificStyle,
                                           NSNumberFormatterCurrencyISOCodeStyle,
                                           NSNumberFormatterCurrencyAccountingStyle};
  const double values[] = {-1234.5, 0.25, 1e6, 0};
  for (const char* locale : locales) {
    for (NSNumberFormatterStyle style : styles) {
      for (const bool lenient : {false, true}) {
        for (const double value : values) {
          const Ref<NSNumberFormatter> f = formatter(locale, style, lenient);
          const QString written = f->stringFromNumber(num(value));
          SCOPED_TRACE(std::string(locale) + " style " + std::to_string(style) + " " + written.toStdString());
          const Ref<NSNumber> read = f->numberFromString(written);
          ASSERT_TRUE(read);
          // Yen amounts have no fraction digits, so there the text holds the rounded value.
          if (QString::fromUtf8(locale) == u"ja_JP"_qs && style != NSNumberFormatterDecimalStyle &&
              style != NSNumberFormatterPercentStyle && style != NSNumberFormatterScientificStyle) {
            EXPECT_EQ(read->doubleValue(), std::nearbyint(value));  // half even: -1234.5 → -1234
          } else {
            EXPECT_DOUBLE_EQ(read->doubleValue(), value);
          }
        }
      }
    }
  }
}

TEST(NSNumberFormatter, SpecialTextsParse) {
  const Ref<NSNumberFormatter> f = formatter("en_US", NSNumberFormatterDecimalStyle);
  Id value = num(7);
  QString description;
  // The nil symbol ("" by default) stands for no number, and that is a success.
  EXPECT_TRUE(f->getObjectValueForStringErrorDescription(&value, u""_qs, &description));
  EXPECT_FALSE(value);
  EXPECT_FALSE(f->numberFromString(u""_qs));
  f->setNilSymbol(u"none"_qs);
  EXPECT_TRUE(f->getObjectValueForStringErrorDescription(&value, u"none"_qs, nullptr));
  EXPECT_FALSE(value);
  EXPECT_FALSE(f->getObjectValueForStringErrorDescription(&value, u""_qs, &description));
  EXPECT_EQ(description, u"Invalid number"_qs);
  f->setZeroSymbol(u"zip"_qs);
  EXPECT_EQ(f->numberFromString(u"zip"_qs)->longLongValue(), 0);
  f->setNotANumberSymbol(u"n/a"_qs);
  EXPECT_TRUE(std::isnan(f->numberFromString(u"n/a"_qs)->doubleValue()));
  f->setNegativeInfinitySymbol(u"-inf"_qs);
  EXPECT_EQ(f->numberFromString(u"-inf"_qs)->doubleValue(), -kInfinity);
}

TEST(NSNumberFormatter, BoundsFloatsAndDecimalResults) {
  const Ref<NSNumberFormatter> f = formatter("en_US", NSNumberFormatterDecimalStyle);
  f->setMinimum(num(0));
  f->setMaximum(num(100));
  struct Row {
    const char* text;
    bool accepted;
    const char* description;
  };
  const Row rows[] = {
      {"0", true, ""},
      {"100", true, ""},
      {"100.5", false, "The number is greater than the maximum of 100"},
      {"-0.5", false, "The number is less than the minimum of 0"},
      {"abc", false, "Invalid number"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    Id value;
    QString description;
    EXPECT_EQ(f->getObjectValueForStringErrorDescription(&value, text(row.text), &description), row.accepted);
    if (!row.accepted) EXPECT_EQ(description, text(row.description));
  }
  f->setAllowsFloats(false);
  EXPECT_FALSE(f->numberFromString(u"1.5"_qs));
  EXPECT_EQ(f->numberFromString(u"2"_qs)->longLongValue(), 2);
  EXPECT_STREQ(f->numberFromString(u"2"_qs)->objCType(), "q");

  const Ref<NSNumberFormatter> decimal = formatter("de_DE", NSNumberFormatterDecimalStyle);
  decimal->setGeneratesDecimalNumbers(true);
  const Ref<NSDecimalNumber> tenth = decimal->numberFromString(u"0,1"_qs).as<NSDecimalNumber>();
  ASSERT_TRUE(tenth);
  EXPECT_EQ(tenth->decimalValue(), NSDecimalNumber::Decimal("0.1"));
  const Ref<NSDecimalNumber> large =
      decimal->numberFromString(u"12.345.678.901.234.567.890,125"_qs).as<NSDecimalNumber>();
  ASSERT_TRUE(large);
  EXPECT_EQ(large->description(), u"12345678901234567890.125"_qs);
}

TEST(NSNumberFormatter, FractionalMultiplierParsesBack) {
  const Ref<NSNumberFormatter> f = formatter("en_US", NSNumberFormatterDecimalStyle);
  f->setMultiplier(num(0.5));
  EXPECT_EQ(f->numberFromString(u"2.5"_qs)->doubleValue(), 5.0);
  f->setMultiplier(num(1000));
  EXPECT_EQ(f->numberFromString(u"1,500"_qs)->doubleValue(), 1.5);
}

TEST(NSNumberFormatter, RangeParsesItsTextAsAWhole) {
  const Ref<NSNumberFormatter> f = formatter("en_US", NSNumberFormatterDecimalStyle);
  Id value;
  NSRange range{2, 2};
  EXPECT_TRUE(f->getObjectValueForStringRangeError(&value, u"ab12cd"_qs, &range, nullptr));
  EXPECT_EQ(value.as<NSNumber>()->longLongValue(), 12);
  EXPECT_EQ(range, (NSRange{2, 2}));
  range = NSRange{2, 3};
  Ref<NSError> error;
  EXPECT_FALSE(f->getObjectValueForStringRangeError(&value, u"ab12cd"_qs, &range, &error));
  EXPECT_EQ(range, (NSRange{4, 0}));  // where reading stopped
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), NSCocoaErrorDomain.string());
  EXPECT_EQ(error->code(), NSFormattingError);
  EXPECT_EQ(error->localizedDescription(), u"Invalid number"_qs);
}

}  // namespace
