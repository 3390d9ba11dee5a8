// NSNumberFormatter: the platform's number formatter (styles, symbols, digits, rounding, exact parsing) over ICU.
#pragma once

#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSGeometry.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"

#include <QString>

#include <unicode/uversion.h>

#include <cstdint>
#include <memory>
#include <optional>

class NSError;
class NSLocale;
class NSNumber;

U_NAMESPACE_BEGIN
class NumberFormat;
U_NAMESPACE_END

// The platform's numbers.
enum NSNumberFormatterStyle : uint64_t {
  NSNumberFormatterNoStyle = 0,
  NSNumberFormatterDecimalStyle = 1,
  NSNumberFormatterCurrencyStyle = 2,
  NSNumberFormatterPercentStyle = 3,
  NSNumberFormatterScientificStyle = 4,
  NSNumberFormatterSpellOutStyle = 5,
  NSNumberFormatterOrdinalStyle = 6,
  NSNumberFormatterCurrencyISOCodeStyle = 8,
  NSNumberFormatterCurrencyPluralStyle = 9,
  NSNumberFormatterCurrencyAccountingStyle = 10,
};

enum NSNumberFormatterBehavior : uint64_t {
  NSNumberFormatterBehaviorDefault = 0,
  NSNumberFormatterBehavior10_0 = 1000,
  NSNumberFormatterBehavior10_4 = 1040,
};

enum NSNumberFormatterRoundingMode : uint64_t {
  NSNumberFormatterRoundCeiling = 0,
  NSNumberFormatterRoundFloor = 1,
  NSNumberFormatterRoundDown = 2,  // towards zero
  NSNumberFormatterRoundUp = 3,    // away from zero
  NSNumberFormatterRoundHalfEven = 4,
  NSNumberFormatterRoundHalfDown = 5,
  NSNumberFormatterRoundHalfUp = 6,
};

enum NSNumberFormatterPadPosition : uint64_t {
  NSNumberFormatterPadBeforePrefix = 0,
  NSNumberFormatterPadAfterPrefix = 1,
  NSNumberFormatterPadBeforeSuffix = 2,
  NSNumberFormatterPadAfterSuffix = 3,
};

// Formats numbers in a locale's conventions and parses text back, exactly: a text parses
// only when the whole of it is one number of the formatter's form (trailing text refused).
// Lenient parsing accepts what ICU's lenient mode accepts (other minus signs, misplaced
// grouping, missing currency and percent signs) plus white space at both ends; strict
// parsing requires the form the formatter writes, grouping separators optional.
//
// Settings: the style and locale give every attribute its default; an attribute set
// explicitly keeps its value when the locale changes. Setting the style drops the explicit
// digit, grouping, pattern, affix, multiplier and rounding-increment settings (they belong to
// a style), and keeps symbols, special texts, rounding mode, bounds and leniency. Setting a
// format (positiveFormat, negativeFormat) drops the explicit digit and grouping settings,
// which the pattern carries. Getters answer the effective value.
//
// Belongs to one thread. Building the ICU formatter is expensive: it is built on first use
// and kept until a setting changes.
//
// The locale is kept as its identifier ("de_DE", "en-US", "ar"; ICU reads it canonically);
// a null identifier means the process's current locale (ICU's default, en_US in tests).
class NSNumberFormatter : public NSFormatter, virtual public NSCopying {
  HB_OBJECT(NSNumberFormatter, NSFormatter)
public:
  Ref<NSNumberFormatter> init();

  // The number in `style` and the current locale.
  static QString localizedStringFromNumberNumberStyle(const Ref<NSNumber>& number, NSNumberFormatterStyle style);

  // MARK: Converting
  // QString() for nil. NSDecimalNumber values are formatted exactly.
  QString stringFromNumber(const Ref<NSNumber>& number);
  // nil unless the whole text parses (see getObjectValueForStringRangeError).
  Ref<NSNumber> numberFromString(const QString& string);
  // The primitive the other parsing entries go through, so subclasses override this one.
  // Without a range the whole string is parsed; with one, the text of the range must parse
  // as a whole, and on failure the range becomes the position where parsing stopped (length
  // 0). The nil symbol (the empty string by default) parses as nil with success; the zero
  // symbol as 0; values outside minimum and maximum fail. Results are NSDecimalNumbers with
  // generatesDecimalNumbers, else integers when integral and in range, else doubles.
  // Failures build NSCocoaErrorDomain 2048 (NSFormattingError) with the description.
  virtual bool getObjectValueForStringRangeError(Id* value, const QString& string, NSRange* range,
                                                 Ref<NSError>* error);

  QString stringForObjectValue(const Id& value) override;  // QString() for nil and non-numbers
  bool getObjectValueForStringErrorDescription(Id* value, const QString& string, QString* errorDescription) override;
  Id copyWithZone(void* zone) const override;  // a new formatter with the same settings

  // MARK: Style and locale
  NSNumberFormatterStyle numberStyle() const { return style_; }
  void setNumberStyle(NSNumberFormatterStyle style);
  // The locale given to setLocale, else the locale of the identifier, else the current locale;
  // never nil.
  Ref<NSLocale> locale() const;
  void setLocale(const Ref<NSLocale>& locale);  // nil: the current locale
  QString localeIdentifier() const { return localeIdentifier_; }
  void setLocaleIdentifier(const QString& identifier);  // a convenience for setLocale
  NSNumberFormatterBehavior formatterBehavior() const { return behavior_; }  // kept; one behaviour only
  void setFormatterBehavior(NSNumberFormatterBehavior behavior) { behavior_ = behavior; }
  bool localizesFormat() const { return localizesFormat_; }  // kept; formats are always localised
  void setLocalizesFormat(bool localizes) { localizesFormat_ = localizes; }

  // MARK: Parsing
  bool isLenient() const { return lenient_; }
  void setLenient(bool lenient);
  bool generatesDecimalNumbers() const { return generatesDecimalNumbers_; }
  void setGeneratesDecimalNumbers(bool generates) { generatesDecimalNumbers_ = generates; }
  bool allowsFloats() const { return allowsFloats_; }  // false: values with a fraction fail
  void setAllowsFloats(bool allows) { allowsFloats_ = allows; }
  Ref<NSNumber> minimum() const;  // nil: no bound
  void setMinimum(const Ref<NSNumber>& minimum);
  Ref<NSNumber> maximum() const;
  void setMaximum(const Ref<NSNumber>& maximum);
  bool isPartialStringValidationEnabled() const { return partialStringValidation_; }  // kept only
  void setPartialStringValidationEnabled(bool enabled) { partialStringValidation_ = enabled; }

  // MARK: Patterns and affixes
  // ICU pattern syntax ("#,##0.00", "¤#,##0.00", "(¤#,##0.00)"); the negative format of a
  // style without its own is "-" and the positive format.
  QString positiveFormat();
  void setPositiveFormat(const QString& format);
  QString negativeFormat();
  void setNegativeFormat(const QString& format);
  QString positivePrefix();
  void setPositivePrefix(const QString& prefix);
  QString positiveSuffix();
  void setPositiveSuffix(const QString& suffix);
  QString negativePrefix();
  void setNegativePrefix(const QString& prefix);
  QString negativeSuffix();
  void setNegativeSuffix(const QString& suffix);

  // MARK: Digits, grouping, rounding
  uint64_t minimumIntegerDigits();
  void setMinimumIntegerDigits(uint64_t digits);
  uint64_t maximumIntegerDigits();
  void setMaximumIntegerDigits(uint64_t digits);
  uint64_t minimumFractionDigits();
  void setMinimumFractionDigits(uint64_t digits);  // raises the maximum when above it
  uint64_t maximumFractionDigits();
  void setMaximumFractionDigits(uint64_t digits);  // lowers the minimum when below it
  bool usesSignificantDigits();
  void setUsesSignificantDigits(bool uses);
  uint64_t minimumSignificantDigits();
  void setMinimumSignificantDigits(uint64_t digits);
  uint64_t maximumSignificantDigits();
  void setMaximumSignificantDigits(uint64_t digits);
  bool usesGroupingSeparator();
  void setUsesGroupingSeparator(bool uses);
  bool hasThousandSeparators() { return usesGroupingSeparator(); }  // the older name, same setting
  void setHasThousandSeparators(bool has) { setUsesGroupingSeparator(has); }
  uint64_t groupingSize();
  void setGroupingSize(uint64_t size);
  uint64_t secondaryGroupingSize();  // 0: as groupingSize
  void setSecondaryGroupingSize(uint64_t size);
  bool alwaysShowsDecimalSeparator();
  void setAlwaysShowsDecimalSeparator(bool shows);
  Ref<NSNumber> multiplier();  // 100 in the percent style; nil or 1: none
  void setMultiplier(const Ref<NSNumber>& multiplier);
  NSNumberFormatterRoundingMode roundingMode() const { return roundingMode_; }  // half even by default
  void setRoundingMode(NSNumberFormatterRoundingMode mode);
  Ref<NSNumber> roundingIncrement();  // 0: none
  void setRoundingIncrement(const Ref<NSNumber>& increment);
  int64_t formatWidth();  // 0: no padding
  void setFormatWidth(int64_t width);
  QString paddingCharacter();
  void setPaddingCharacter(const QString& character);
  NSNumberFormatterPadPosition paddingPosition();
  void setPaddingPosition(NSNumberFormatterPadPosition position);

  // MARK: Symbols
  QString decimalSeparator();
  void setDecimalSeparator(const QString& separator);
  QString groupingSeparator();
  void setGroupingSeparator(const QString& separator);
  QString thousandSeparator() { return groupingSeparator(); }
  void setThousandSeparator(const QString& separator) { setGroupingSeparator(separator); }
  QString currencyDecimalSeparator();
  void setCurrencyDecimalSeparator(const QString& separator);
  QString currencyGroupingSeparator();
  void setCurrencyGroupingSeparator(const QString& separator);
  QString currencyCode();  // ISO 4217, "USD"
  void setCurrencyCode(const QString& code);
  QString currencySymbol();
  void setCurrencySymbol(const QString& symbol);
  QString internationalCurrencySymbol();
  void setInternationalCurrencySymbol(const QString& symbol);
  QString percentSymbol();
  void setPercentSymbol(const QString& symbol);
  QString perMillSymbol();
  void setPerMillSymbol(const QString& symbol);
  QString minusSign();
  void setMinusSign(const QString& sign);
  QString plusSign();
  void setPlusSign(const QString& sign);
  QString exponentSymbol();
  void setExponentSymbol(const QString& symbol);

  // MARK: Special values
  // Zero formats as the zero symbol when one is set (QString() = none; "" hides zeros).
  QString zeroSymbol() const { return zeroSymbol_; }
  void setZeroSymbol(const QString& symbol) { zeroSymbol_ = symbol; }
  QString nilSymbol() const { return nilSymbol_; }  // "" by default; parses as nil
  void setNilSymbol(const QString& symbol) { nilSymbol_ = symbol.isNull() ? QStringLiteral("") : symbol; }
  QString notANumberSymbol();
  void setNotANumberSymbol(const QString& symbol);
  QString positiveInfinitySymbol();
  void setPositiveInfinitySymbol(const QString& symbol);
  QString negativeInfinitySymbol();
  void setNegativeInfinitySymbol(const QString& symbol);

protected:
  NSNumberFormatter();  // out of line: the members' types are complete only in the .cpp
  ~NSNumberFormatter() override;
  // Gives `copy` (made with init) every setting of the receiver; a subclass's copyWithZone
  // makes an instance of its own kind and calls this, then copies its own fields.
  void copySettingsTo(NSNumberFormatter* copy) const;

private:
  struct Settings;
  icu::NumberFormat& built();  // the cached ICU formatter, built when missing
  QString stringFromNumberObject(const NSNumber& number);
  void invalidate();

  NSNumberFormatterStyle style_ = NSNumberFormatterNoStyle;
  QString localeIdentifier_;
  Ref<NSLocale> locale_;
  NSNumberFormatterBehavior behavior_ = NSNumberFormatterBehaviorDefault;
  bool localizesFormat_ = true;
  bool lenient_ = false;
  bool generatesDecimalNumbers_ = false;
  bool allowsFloats_ = true;
  bool partialStringValidation_ = false;
  NSNumberFormatterRoundingMode roundingMode_ = NSNumberFormatterRoundHalfEven;
  QString zeroSymbol_;
  QString nilSymbol_ = QStringLiteral("");
  std::unique_ptr<Settings> settings_;      // explicit settings; made with init
  std::unique_ptr<icu::NumberFormat> icu_;  // built from the settings; nil after a change
};
