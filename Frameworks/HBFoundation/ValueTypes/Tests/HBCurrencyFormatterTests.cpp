// HBCurrencyFormatter: placing the symbol in formats, negative forms, hidden zeros and
// reading amounts in English (United States) and German (Germany).
#include "HBFoundation/ValueTypes/HBCurrencyFormatter.h"

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSRegularExpression.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBLocality.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

const QString kNoBreakSpace = QString(QChar(0x00A0));

// The locale's own currency symbol.
Ref<HBLocality> locality(const char* locale) {
  return HBLocality::alloc()->initWithLocaleIdentifierLanguage(QString::fromUtf8(locale), u"en"_qs);
}

Ref<HBCurrencyFormatter> formatter(const Ref<HBLocality>& locality, bool hideZeroes = false) {
  return HBCurrencyFormatter::alloc()->initWithLocalityHideZeroes(locality, hideZeroes);
}

// nullopt: refused.
std::optional<double> parse(const Ref<HBCurrencyFormatter>& formatter, const QString& text) {
  Id value;
  Ref<NSError> error;
  if (!formatter->getObjectValueForStringError(&value, text, &error)) {
    EXPECT_TRUE(error) << "a refusal reports the platform's error";
    return std::nullopt;
  }
  const Ref<NSNumber> number = value.as<NSNumber>();
  return number ? std::optional<double>(number->doubleValue()) : std::optional<double>(-999999);
}

TEST(HBCurrencyFormatter, FormatsPlaceTheNumberPartByThePosition) {
  struct Row {
    const char* name;
    QString format;
    int32_t position;
    bool negative;
    QString expected;
  };
  const QString nbsp = kNoBreakSpace;
  const Row rows[] = {
      {"AfterNoSpace", u"¤#,##0.00"_qs, 0, false, u"#,##0.00¤"_qs},
      {"BeforeNoSpace", u"#,##0.00 ¤"_qs, 1, false, u"¤#,##0.00"_qs},
      {"AfterWithSpace", u"¤#,##0.00"_qs, 2, false, u"#,##0.00"_qs + nbsp + u"¤"_qs},
      {"BeforeWithSpace", u"#,##0.00 ¤"_qs, 3, false, u"¤"_qs + nbsp + u"#,##0.00"_qs},
      {"UnknownPositionCountsAsAfter", u"¤#,##0.00"_qs, 7, false, u"#,##0.00¤"_qs},
      // The "-" goes with the rest of the pattern; negativity puts it back in front.
      {"NegativeGetsItsMinusBack", u"-¤#,##0.00"_qs, 1, true, u"-¤#,##0.00"_qs},
      {"NegativeAfter", u"-¤#,##0.00"_qs, 2, true, u"-#,##0.00"_qs + nbsp + u"¤"_qs},
      {"ParenthesesKept", u"(¤#,##0.00)"_qs, 0, true, u"(#,##0.00¤)"_qs},
      {"TextBeforeTheParenthesisKept", u"x(¤#,##0.00)"_qs, 3, true, u"x(¤"_qs + nbsp + u"#,##0.00)"_qs},
      {"NoNumberPartStaysAsItIs", u"¤ only"_qs, 1, false, u"¤ only"_qs},
      {"NoNumberPartNegative", u"¤ only"_qs, 1, true, u"¤ only"_qs},
      {"IntegerDigitsOnly", u"¤#,##0"_qs, 0, false, u"#,##0¤"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(HBCurrencyFormatter::formatByAdjustingFormatToSymbolPositionNegative(row.format, row.position, row.negative),
              row.expected);
  }
}

TEST(HBCurrencyFormatter, EnsureNegativityAddsAMinusOnlyWhenNothingMarksNegative) {
  EXPECT_EQ(HBCurrencyFormatter::ensureNegativityInFormat(u"¤#,##0.00"_qs), u"-¤#,##0.00"_qs);
  EXPECT_EQ(HBCurrencyFormatter::ensureNegativityInFormat(u"(¤#,##0.00)"_qs), u"(¤#,##0.00)"_qs);
  EXPECT_EQ(HBCurrencyFormatter::ensureNegativityInFormat(u"#,##0.00-"_qs), u"#,##0.00-"_qs);
  EXPECT_EQ(HBCurrencyFormatter::ensureNegativityInFormat(u""_qs), u"-"_qs);
}

TEST(HBCurrencyFormatter, NumberFormatExpressionIsMadeOnce) {
  EXPECT_EQ(HBCurrencyFormatter::numberFormatRegEx(), HBCurrencyFormatter::numberFormatRegEx());
}

// The locale's own symbol: United States amounts go in parentheses when negative.
TEST(HBCurrencyFormatter, LocaleCurrencyWritesAndReadsAmounts) {
  struct Row {
    const char* name;
    const char* locale;
    double value;
    QString text;
  };
  const QString nbsp = kNoBreakSpace;
  const Row rows[] = {
      {"UnitedStates", "en_US", 1234.5, u"$1,234.50"_qs},
      {"UnitedStatesNegative", "en_US", -1234.5, u"($1,234.50)"_qs},
      {"UnitedStatesZero", "en_US", 0, u"$0.00"_qs},
      {"Germany", "de_DE", 1234.5, u"1.234,50"_qs + nbsp + u"€"_qs},
      {"GermanyNegative", "de_DE", -1234.5, u"-1.234,50"_qs + nbsp + u"€"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<HBCurrencyFormatter> amounts = formatter(locality(row.locale));
    EXPECT_EQ(amounts->stringForObjectValue(NSNumber::numberWithDouble(row.value)), row.text);
    EXPECT_EQ(parse(amounts, row.text), row.value);
  }
}

Ref<HBLocality> locality(const char* locale, const QString& symbol, int32_t position) {
  return HBLocality::alloc()->initWithLocaleLanguageCurrencySymbolCurrencySymbolPositionCalendar(
      NSLocale::localeWithLocaleIdentifier(QString::fromUtf8(locale)), u"en"_qs, symbol, position, nullptr);
}

// The locality's own symbol at each of the four positions, both ways. "CHF" ends in a letter,
// next to which the platform puts a no-break space of its own; positions 0 and 1 want none.
TEST(HBCurrencyFormatter, LocalitySymbolStandsWhereTheLocalitySays) {
  struct Row {
    const char* name;
    const char* locale;
    QString symbol;
    int32_t position;
    double value;
    QString text;  // "~" for a no-break space
  };
  const Row rows[] = {
      {"EnAfter", "en_US", u"€"_qs, 0, 1234.5, u"1,234.50€"_qs},
      {"EnBefore", "en_US", u"€"_qs, 1, 1234.5, u"€1,234.50"_qs},
      {"EnAfterWithSpace", "en_US", u"€"_qs, 2, 1234.5, u"1,234.50~€"_qs},
      {"EnBeforeWithSpace", "en_US", u"€"_qs, 3, 1234.5, u"€~1,234.50"_qs},
      {"EnLettersAfter", "en_US", u"CHF"_qs, 0, 1234.5, u"1,234.50CHF"_qs},
      {"EnLettersBefore", "en_US", u"CHF"_qs, 1, 1234.5, u"CHF1,234.50"_qs},
      {"EnNegativeAfter", "en_US", u"€"_qs, 0, -1234.5, u"(1,234.50€)"_qs},
      {"EnNegativeBeforeWithSpace", "en_US", u"CHF"_qs, 3, -1234.5, u"(CHF~1,234.50)"_qs},
      {"DeAfter", "de_DE", u"CHF"_qs, 0, 1234.5, u"1.234,50CHF"_qs},
      {"DeBefore", "de_DE", u"CHF"_qs, 1, 1234.5, u"CHF1.234,50"_qs},
      {"DeAfterWithSpace", "de_DE", u"CHF"_qs, 2, 1234.5, u"1.234,50~CHF"_qs},
      {"DeBeforeWithSpace", "de_DE", u"CHF"_qs, 3, 1234.5, u"CHF~1.234,50"_qs},
      {"DeSymbolAfter", "de_DE", u"$"_qs, 0, 1234.5, u"1.234,50$"_qs},
      {"DeSymbolBefore", "de_DE", u"$"_qs, 1, 1234.5, u"$1.234,50"_qs},
      {"DeNegativeAfter", "de_DE", u"CHF"_qs, 0, -1234.5, u"-1.234,50CHF"_qs},
      {"DeNegativeBeforeWithSpace", "de_DE", u"$"_qs, 3, -1234.5, u"-$~1.234,50"_qs},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<HBCurrencyFormatter> amounts = formatter(locality(row.locale, row.symbol, row.position));
    const QString text = QString(row.text).replace(u'~', kNoBreakSpace);
    EXPECT_EQ(amounts->stringForObjectValue(NSNumber::numberWithDouble(row.value)), text);
    EXPECT_EQ(parse(amounts, text), row.value);
  }
}

// What people type: plain spaces, no symbol, a minus where the locale writes parentheses.
TEST(HBCurrencyFormatter, LocalitySymbolReadsTypedAmounts) {
  struct Row {
    const char* name;
    const char* locale;
    int32_t position;
    QString text;
    std::optional<double> expected;
  };
  const Row rows[] = {
      {"EnPlainSpace", "en_US", 3, u"CHF 12.50"_qs, 12.5},
      {"EnNoSymbol", "en_US", 0, u"12.50"_qs, 12.5},
      {"EnTypedMinus", "en_US", 1, u"-CHF12.50"_qs, -12.5},
      {"EnParentheses", "en_US", 2, u"(12.50 CHF)"_qs, -12.5},
      {"DePlainSpace", "de_DE", 2, u"1.234,5 CHF"_qs, 1234.5},
      {"DeNoSymbol", "de_DE", 1, u"12,5"_qs, 12.5},
      {"DeTypedMinus", "de_DE", 3, u"-CHF 3,25"_qs, -3.25},
      {"DeLocaleSymbolRefused", "de_DE", 0, u"12,50€"_qs, std::nullopt},
      {"DeLetters", "de_DE", 0, u"zwölf CHF"_qs, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(parse(formatter(locality(row.locale, u"CHF"_qs, row.position)), row.text), row.expected);
  }
}

TEST(HBCurrencyFormatter, EmptySymbolGivesAPlainDecimalFormatter) {
  const Ref<HBCurrencyFormatter> amounts = formatter(locality("de_DE", u""_qs, 3), true);
  EXPECT_EQ(amounts->numberStyle(), NSNumberFormatterDecimalStyle);
  EXPECT_EQ(amounts->stringForObjectValue(NSNumber::numberWithInt(0)), u"0"_qs);  // zeros stay
  EXPECT_EQ(amounts->stringForObjectValue(NSNumber::numberWithDouble(1234.5)), u"1.234,5"_qs);
  EXPECT_EQ(parse(amounts, u" 1.234,5 "_qs), 1234.5);
}

TEST(HBCurrencyFormatter, ReadsGoodAndRefusesBadTexts) {
  struct Row {
    const char* name;
    const char* locale;
    QString text;
    std::optional<double> expected;
  };
  const Row rows[] = {
      {"UnitedStatesParentheses", "en_US", u"($5.00)"_qs, -5.0},
      {"UnitedStatesTypedMinus", "en_US", u"-$5.00"_qs, -5.0},  // another negative form
      {"UnitedStatesMinusSign", "en_US", u"−$5.00"_qs, -5.0},
      {"UnitedStatesWithoutSymbol", "en_US", u"12.5"_qs, 12.5},
      {"UnitedStatesGrouping", "en_US", u"$1,234,567.89"_qs, 1234567.89},
      {"GermanComma", "de_DE", u"12,5"_qs, 12.5},
      {"GermanGrouping", "de_DE", u"1.234,5 €"_qs, 1234.5},
      {"GermanTypedMinus", "de_DE", u"-3,25 €"_qs, -3.25},
      {"Letters", "en_US", u"abc"_qs, std::nullopt},
      {"TrailingLetters", "en_US", u"$12abc"_qs, std::nullopt},
      {"OnlySymbol", "en_US", u"$"_qs, std::nullopt},
      {"GermanLetters", "de_DE", u"zwölf €"_qs, std::nullopt},
      {"GermanNoDigits", "de_DE", u"- €"_qs, std::nullopt},
      {"GermanEnglishWord", "de_DE", u"three €"_qs, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(parse(formatter(locality(row.locale)), row.text), row.expected);
  }
}

TEST(HBCurrencyFormatter, HiddenZerosShowAsNothingAndSpacesAroundAnAmountAreIgnored) {
  const Ref<HBCurrencyFormatter> amounts = formatter(locality("en_US"), true);
  EXPECT_TRUE(amounts->hideZeroes());
  EXPECT_EQ(amounts->stringForObjectValue(NSNumber::numberWithInt(0)), u""_qs);
  EXPECT_EQ(amounts->stringForObjectValue(NSNumber::numberWithInt(3)), u"$3.00"_qs);
  EXPECT_EQ(parse(amounts, u"  12  "_qs), 12.0);
  EXPECT_EQ(parse(amounts, u"\t$12.00 "_qs), 12.0);
}

}  // namespace
