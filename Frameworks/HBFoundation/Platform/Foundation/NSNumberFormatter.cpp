// NSNumberFormatter: settings kept apart from the ICU formatter built from them, formatting and exact parsing.
#include "HBFoundation/Platform/Foundation/NSNumberFormatter.h"

#include "HBFoundation/Platform/Foundation/NSDecimalNumber.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSLocale.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/rbnf.h>

#include <cmath>
#include <limits>
#include <map>

using Symbol = icu::DecimalFormatSymbols::ENumberFormatSymbol;

// What was set explicitly; everything else comes from the style and locale when building.
struct NSNumberFormatter::Settings {
  // Belong to a style: dropped when the style changes.
  std::optional<QString> positiveFormat, negativeFormat;
  std::optional<QString> positivePrefix, positiveSuffix, negativePrefix, negativeSuffix;
  std::optional<int32_t> minimumIntegerDigits, maximumIntegerDigits, minimumFractionDigits, maximumFractionDigits;
  std::optional<bool> usesSignificantDigits;
  std::optional<int32_t> minimumSignificantDigits, maximumSignificantDigits;
  std::optional<bool> usesGroupingSeparator;
  std::optional<int32_t> groupingSize, secondaryGroupingSize;
  std::optional<bool> alwaysShowsDecimalSeparator;
  std::optional<double> multiplier;
  std::optional<double> roundingIncrement;
  std::optional<int32_t> formatWidth;
  std::optional<QString> paddingCharacter;
  std::optional<NSNumberFormatterPadPosition> paddingPosition;
  // Kept across style changes.
  std::map<Symbol, QString> symbols;
  std::optional<QString> currencyCode;
  std::optional<QString> negativeInfinitySymbol;
  Ref<NSNumber> minimum, maximum;

  void dropStyleSettings() {
    positiveFormat = negativeFormat = positivePrefix = positiveSuffix = negativePrefix = negativeSuffix = std::nullopt;
    dropPatternSettings();
    alwaysShowsDecimalSeparator = std::nullopt;
    multiplier = roundingIncrement = std::nullopt;
    formatWidth = std::nullopt;
    paddingCharacter = std::nullopt;
    paddingPosition = std::nullopt;
  }
  void dropPatternSettings() {
    minimumIntegerDigits = maximumIntegerDigits = minimumFractionDigits = maximumFractionDigits = std::nullopt;
    usesSignificantDigits = std::nullopt;
    minimumSignificantDigits = maximumSignificantDigits = std::nullopt;
    usesGroupingSeparator = std::nullopt;
    groupingSize = secondaryGroupingSize = std::nullopt;
  }
};

HB_IMPLEMENT_CLASS(NSNumberFormatter, NSFormatter) {}

namespace {

icu::UnicodeString toICU(QStringView text) {
  return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

QString fromICU(const icu::UnicodeString& text) {
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::Locale localeFor(const QString& identifier) {
  if (identifier.isNull()) return icu::Locale::getDefault();
  return icu::Locale(identifier.toUtf8().constData());
}

// The positive and negative subpatterns of an ICU pattern: the first ';' outside quotes.
std::pair<QString, QString> splitPattern(const QString& pattern) {
  bool quoted = false;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == u'\'') quoted = !quoted;
    if (pattern[i] == u';' && !quoted) return {pattern.left(i), pattern.mid(i + 1)};
  }
  return {pattern, QString()};
}

icu::DecimalFormat::ERoundingMode icuRoundingMode(NSNumberFormatterRoundingMode mode) {
  switch (mode) {
    case NSNumberFormatterRoundCeiling: return icu::DecimalFormat::kRoundCeiling;
    case NSNumberFormatterRoundFloor: return icu::DecimalFormat::kRoundFloor;
    case NSNumberFormatterRoundDown: return icu::DecimalFormat::kRoundDown;
    case NSNumberFormatterRoundUp: return icu::DecimalFormat::kRoundUp;
    case NSNumberFormatterRoundHalfDown: return icu::DecimalFormat::kRoundHalfDown;
    case NSNumberFormatterRoundHalfUp: return icu::DecimalFormat::kRoundHalfUp;
    case NSNumberFormatterRoundHalfEven: break;
  }
  return icu::DecimalFormat::kRoundHalfEven;
}

std::unique_ptr<icu::NumberFormat> makeForStyle(NSNumberFormatterStyle style, const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> made;
  switch (style) {
    case NSNumberFormatterSpellOutStyle:
      made.reset(new icu::RuleBasedNumberFormat(icu::URBNF_SPELLOUT, locale, status));
      break;
    case NSNumberFormatterOrdinalStyle:
      made.reset(new icu::RuleBasedNumberFormat(icu::URBNF_ORDINAL, locale, status));
      break;
    default: {
      UNumberFormatStyle icuStyle = UNUM_DECIMAL;
      switch (style) {
        case NSNumberFormatterCurrencyStyle: icuStyle = UNUM_CURRENCY; break;
        case NSNumberFormatterPercentStyle: icuStyle = UNUM_PERCENT; break;
        case NSNumberFormatterScientificStyle: icuStyle = UNUM_SCIENTIFIC; break;
        case NSNumberFormatterCurrencyISOCodeStyle: icuStyle = UNUM_CURRENCY_ISO; break;
        case NSNumberFormatterCurrencyPluralStyle: icuStyle = UNUM_CURRENCY_PLURAL; break;
        case NSNumberFormatterCurrencyAccountingStyle: icuStyle = UNUM_CURRENCY_ACCOUNTING; break;
        default: break;  // no style, decimal, and numbers the platform does not define
      }
      made.reset(icu::NumberFormat::createInstance(locale, icuStyle, status));
      if (U_SUCCESS(status) && style == NSNumberFormatterNoStyle) {
        // The plain style writes whole numbers without grouping.
        made->setGroupingUsed(false);
        made->setMaximumFractionDigits(0);
      }
    }
  }
  HBAssert(U_SUCCESS(status) && made, "ICU could not make a number format (%s)", u_errorName(status));
  return made;
}

// The ICU value of a number: exact for integers and decimal numbers.
icu::Formattable formattableOf(const NSNumber& number) {
  // A plain number, as nearly all are, is no decimal number: no cast for it.
  const auto* decimal =
      number.class_() == NSNumber::classObject() ? nullptr : dynamic_cast<const NSDecimalNumber*>(&number);
  if (decimal) {
    if (decimal->isNotANumber()) return icu::Formattable(std::numeric_limits<double>::quiet_NaN());
    UErrorCode status = U_ZERO_ERROR;
    const std::string digits = decimal->decimalValue().str(0, std::ios_base::fmtflags(0));
    icu::Formattable exact(icu::StringPiece(digits.c_str()), status);
    if (U_SUCCESS(status)) return exact;
    return icu::Formattable(decimal->doubleValue());
  }
  switch (number.kind()) {
    case NSNumber::KindBool: return icu::Formattable(int64_t(number.boolValue()));
    case NSNumber::KindInt64: return icu::Formattable(number.longLongValue());
    case NSNumber::KindUInt64: {
      if (number.unsignedLongLongValue() <= uint64_t(INT64_MAX)) return icu::Formattable(number.longLongValue());
      UErrorCode status = U_ZERO_ERROR;
      const std::string digits = std::to_string(number.unsignedLongLongValue());
      return icu::Formattable(icu::StringPiece(digits.c_str()), status);
    }
    case NSNumber::KindDouble: break;
  }
  return icu::Formattable(number.doubleValue());
}

Ref<NSNumber> numberOf(const icu::Formattable& value, bool decimal) {
  if (decimal) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::StringPiece digits = const_cast<icu::Formattable&>(value).getDecimalNumber(status);
    if (U_SUCCESS(status)) return NSDecimalNumber::decimalNumberWithString(QString::fromLatin1(digits.data(), digits.size()));
  }
  switch (value.getType()) {
    case icu::Formattable::kLong: return NSNumber::numberWithLongLong(value.getLong());
    case icu::Formattable::kInt64: return NSNumber::numberWithLongLong(value.getInt64());
    default: break;
  }
  UErrorCode status = U_ZERO_ERROR;
  return NSNumber::numberWithDouble(value.getDouble(status));
}

Ref<NSError> formattingError(const QString& description) {
  return NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, NSFormattingError,
                                              NSDictionary::of({{Id(NSLocalizedDescriptionKey.string()), Id(description)}}));
}

}  // namespace

NSNumberFormatter::NSNumberFormatter() = default;
NSNumberFormatter::~NSNumberFormatter() = default;

Ref<NSNumberFormatter> NSNumberFormatter::init() {
  if (!super::init()) return nullptr;
  settings_ = std::make_unique<Settings>();
  return this;
}

QString NSNumberFormatter::localizedStringFromNumberNumberStyle(const Ref<NSNumber>& number,
                                                              NSNumberFormatterStyle style) {
  const Ref<NSNumberFormatter> formatter = NSNumberFormatter::alloc()->init();
  formatter->setNumberStyle(style);
  return formatter->stringFromNumber(number);
}

Id NSNumberFormatter::copyWithZone(void*) const {
  const Ref<NSNumberFormatter> copy = NSNumberFormatter::alloc()->init();
  copySettingsTo(copy.get());
  return copy;
}

void NSNumberFormatter::copySettingsTo(NSNumberFormatter* copy) const {
  copy->style_ = style_;
  copy->localeIdentifier_ = localeIdentifier_;
  copy->locale_ = locale_;
  copy->behavior_ = behavior_;
  copy->localizesFormat_ = localizesFormat_;
  copy->lenient_ = lenient_;
  copy->generatesDecimalNumbers_ = generatesDecimalNumbers_;
  copy->allowsFloats_ = allowsFloats_;
  copy->partialStringValidation_ = partialStringValidation_;
  copy->roundingMode_ = roundingMode_;
  copy->zeroSymbol_ = zeroSymbol_;
  copy->nilSymbol_ = nilSymbol_;
  *copy->settings_ = *settings_;
  copy->invalidate();
}

// MARK: Building

void NSNumberFormatter::invalidate() { icu_.reset(); }

icu::NumberFormat& NSNumberFormatter::built() {
  if (icu_) return *icu_;
  HBAssert(settings_, "NSNumberFormatter used without init");
  const Settings& s = *settings_;
  const icu::Locale locale = localeFor(localeIdentifier_);
  std::unique_ptr<icu::NumberFormat> format = makeForStyle(style_, locale);
  format->setLenient(lenient_);
  auto* decimal = dynamic_cast<icu::DecimalFormat*>(format.get());
  if (!decimal) {
    icu_ = std::move(format);  // spelled-out and ordinal texts: rules only
    return *icu_;
  }
  UErrorCode status = U_ZERO_ERROR;
  if (s.currencyCode) decimal->setCurrency(toICU(*s.currencyCode).getTerminatedBuffer(), status);
  if (s.positiveFormat || s.negativeFormat) {
    icu::UnicodeString current;
    const auto [positive, negative] = splitPattern(fromICU(decimal->toPattern(current)));
    QString pattern = s.positiveFormat.value_or(positive);
    const QString negativePart = s.negativeFormat.value_or(s.positiveFormat ? QString() : negative);
    if (!negativePart.isEmpty()) pattern += u';' + negativePart;
    UParseError parseError;
    decimal->applyPattern(toICU(pattern), parseError, status);
    HBAssert(U_SUCCESS(status), "invalid number format '%@'", pattern);
  }
  if (s.minimumIntegerDigits) decimal->setMinimumIntegerDigits(*s.minimumIntegerDigits);
  if (s.maximumIntegerDigits) decimal->setMaximumIntegerDigits(*s.maximumIntegerDigits);
  if (s.minimumFractionDigits) decimal->setMinimumFractionDigits(*s.minimumFractionDigits);
  if (s.maximumFractionDigits) decimal->setMaximumFractionDigits(*s.maximumFractionDigits);
  if (s.usesSignificantDigits) decimal->setSignificantDigitsUsed(*s.usesSignificantDigits);
  if (s.minimumSignificantDigits) decimal->setMinimumSignificantDigits(*s.minimumSignificantDigits);
  if (s.maximumSignificantDigits) decimal->setMaximumSignificantDigits(*s.maximumSignificantDigits);
  if (s.usesGroupingSeparator) decimal->setGroupingUsed(*s.usesGroupingSeparator);
  if (s.groupingSize) decimal->setGroupingSize(*s.groupingSize);
  if (s.secondaryGroupingSize) decimal->setSecondaryGroupingSize(*s.secondaryGroupingSize);
  if (s.alwaysShowsDecimalSeparator) decimal->setDecimalSeparatorAlwaysShown(*s.alwaysShowsDecimalSeparator);
  // ICU multiplies by integers only; other factors are applied around it (manualMultiplier).
  if (s.multiplier && *s.multiplier == std::trunc(*s.multiplier) && std::abs(*s.multiplier) <= INT32_MAX)
    decimal->setMultiplier(int32_t(*s.multiplier));
  else if (s.multiplier)
    decimal->setMultiplier(1);
  // Half-even is ICU's own default; setting it anyway would keep ICU from its short way for
  // whole numbers, which it takes only for formatters whose settings are all at their defaults.
  if (roundingMode_ != NSNumberFormatterRoundHalfEven) decimal->setRoundingMode(icuRoundingMode(roundingMode_));
  if (s.roundingIncrement) decimal->setRoundingIncrement(*s.roundingIncrement);
  if (s.formatWidth) decimal->setFormatWidth(*s.formatWidth);
  if (s.paddingCharacter) decimal->setPadCharacter(toICU(*s.paddingCharacter));
  if (s.paddingPosition) decimal->setPadPosition(icu::DecimalFormat::EPadPosition(*s.paddingPosition));
  if (s.positivePrefix) decimal->setPositivePrefix(toICU(*s.positivePrefix));
  if (s.positiveSuffix) decimal->setPositiveSuffix(toICU(*s.positiveSuffix));
  if (s.negativePrefix) decimal->setNegativePrefix(toICU(*s.negativePrefix));
  if (s.negativeSuffix) decimal->setNegativeSuffix(toICU(*s.negativeSuffix));
  if (!s.symbols.empty()) {
    icu::DecimalFormatSymbols symbols(*decimal->getDecimalFormatSymbols());
    for (const auto& [symbol, text] : s.symbols) symbols.setSymbol(symbol, toICU(text));
    decimal->setDecimalFormatSymbols(symbols);
  }
  HBAssert(U_SUCCESS(status), "ICU refused a number formatter setting (%s)", u_errorName(status));
  icu_ = std::move(format);
  return *icu_;
}

namespace {

// A factor ICU cannot apply itself (not an integer); 1 otherwise.
double manualMultiplier(const std::optional<double>& multiplier) {
  if (!multiplier || (*multiplier == std::trunc(*multiplier) && std::abs(*multiplier) <= INT32_MAX)) return 1;
  return *multiplier;
}

}  // namespace

// MARK: Converting

QString NSNumberFormatter::stringFromNumber(const Ref<NSNumber>& number) {
  return number ? stringFromNumberObject(*number) : QString();
}

QString NSNumberFormatter::stringFromNumberObject(const NSNumber& number) {
  const double approximate = number.doubleValue();
  if (!zeroSymbol_.isNull() && approximate == 0) return zeroSymbol_;
  if (settings_->negativeInfinitySymbol && approximate == -std::numeric_limits<double>::infinity())
    return *settings_->negativeInfinitySymbol;
  icu::NumberFormat& format = built();
  const double factor = manualMultiplier(settings_->multiplier);
  icu::UnicodeString text;
  // A plain double, the usual value, and a manually multiplied one go straight to the double
  // overload without a status: the call ICU itself makes for a Formattable holding a double,
  // without building one per value, and the only one that takes ICU's short way for whole
  // numbers. It reports a failure as a bogus text.
  if (factor != 1 || (number.kind() == NSNumber::KindDouble && number.class_() == NSNumber::classObject())) {
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    format.format(approximate * factor, text, position);
    if (text.isBogus()) return QString();
  } else {
    UErrorCode status = U_ZERO_ERROR;
    format.format(formattableOf(number), text, status);
    if (U_FAILURE(status)) return QString();
  }
  return fromICU(text);
}

Ref<NSNumber> NSNumberFormatter::numberFromString(const QString& string) {
  Id value;
  if (!getObjectValueForStringRangeError(&value, string, nullptr, nullptr)) return nullptr;
  return value.as<NSNumber>();
}

QString NSNumberFormatter::stringForObjectValue(const Id& value) {
  const NSNumber* number = HB::objectCast<const NSNumber>(value.get());
  return number ? stringFromNumberObject(*number) : QString();
}

bool NSNumberFormatter::getObjectValueForStringErrorDescription(Id* value, const QString& string,
                                                              QString* errorDescription) {
  Ref<NSError> error;
  if (getObjectValueForStringRangeError(value, string, nullptr, errorDescription ? &error : nullptr)) return true;
  if (errorDescription && error) *errorDescription = error->localizedDescription();
  return false;
}

bool NSNumberFormatter::getObjectValueForStringRangeError(Id* value, const QString& string, NSRange* range,
                                                        Ref<NSError>* error) {
  HBAssert(!range || range->location + range->length <= uint64_t(string.size()), "range beyond the string");
  const qsizetype start = range ? qsizetype(range->location) : 0;
  // Views, not copies: parsing is asked for every cell typed or pasted.
  const QStringView text = range ? QStringView(string).mid(start, qsizetype(range->length)) : string;
  const auto refuse = [&](const QString& description, qsizetype stopped) {
    if (range) *range = NSRange{uint64_t(start + stopped), 0};
    if (error) *error = formattingError(description);
    return false;
  };
  const auto accept = [&](Ref<NSNumber> number) {
    if (value) *value = std::move(number);
    return true;
  };
  if (text.isNull() || text == nilSymbol_) return accept(nullptr);
  if (!zeroSymbol_.isEmpty() && text == zeroSymbol_) return accept(NSNumber::numberWithInt(0));
  if (settings_->negativeInfinitySymbol && text == *settings_->negativeInfinitySymbol)
    return accept(NSNumber::numberWithDouble(-std::numeric_limits<double>::infinity()));

  // Lenient parsing forgives white space at the ends; ICU's lenient mode does not skip it.
  qsizetype offset = 0;
  QStringView work = text;
  if (lenient_) {
    while (offset < work.size() && work.at(offset).isSpace()) ++offset;
    work = work.mid(offset).trimmed();
  }
  if (work.isEmpty()) return refuse(u"Invalid number"_qs, 0);
  icu::Formattable parsed;
  icu::ParsePosition position(0);
  built().parse(toICU(work), parsed, position);
  // The whole text must be one number: a partial parse ("12abc") is refused, not shortened.
  if (position.getErrorIndex() >= 0 || position.getIndex() != int32_t(work.size())) {
    const int32_t stopped = position.getErrorIndex() >= 0 ? position.getErrorIndex() : position.getIndex();
    return refuse(u"Invalid number"_qs, offset + stopped);
  }
  Ref<NSNumber> number = numberOf(parsed, generatesDecimalNumbers_);
  const double factor = manualMultiplier(settings_->multiplier);
  if (factor != 1) number = NSNumber::numberWithDouble(number->doubleValue() / factor);
  const double approximate = number->doubleValue();
  if (!allowsFloats_ && std::isfinite(approximate) && approximate != std::trunc(approximate))
    return refuse(u"Floating point numbers are not allowed"_qs, 0);
  if (settings_->minimum && number->compare(settings_->minimum) == NSOrderedAscending)
    return refuse(u"The number is less than the minimum of "_qs + stringFromNumber(settings_->minimum), 0);
  if (settings_->maximum && number->compare(settings_->maximum) == NSOrderedDescending)
    return refuse(u"The number is greater than the maximum of "_qs + stringFromNumber(settings_->maximum), 0);
  return accept(std::move(number));
}

// MARK: Style and locale

void NSNumberFormatter::setNumberStyle(NSNumberFormatterStyle style) {
  style_ = style;
  settings_->dropStyleSettings();
  invalidate();
}

Ref<NSLocale> NSNumberFormatter::locale() const {
  if (locale_) return locale_;
  // A formatter always has a locale: the one its identifier names, else the current one.
  return localeIdentifier_.isNull() ? NSLocale::currentLocale() : NSLocale::localeWithLocaleIdentifier(localeIdentifier_);
}

void NSNumberFormatter::setLocale(const Ref<NSLocale>& locale) {
  setLocaleIdentifier(locale ? locale->localeIdentifier() : QString());
  locale_ = locale;
}

void NSNumberFormatter::setLocaleIdentifier(const QString& identifier) {
  localeIdentifier_ = identifier;
  locale_ = nullptr;
  invalidate();
}

// MARK: Parsing

void NSNumberFormatter::setLenient(bool lenient) {
  lenient_ = lenient;
  invalidate();
}

Ref<NSNumber> NSNumberFormatter::minimum() const { return settings_->minimum; }
void NSNumberFormatter::setMinimum(const Ref<NSNumber>& minimum) { settings_->minimum = minimum; }
Ref<NSNumber> NSNumberFormatter::maximum() const { return settings_->maximum; }
void NSNumberFormatter::setMaximum(const Ref<NSNumber>& maximum) { settings_->maximum = maximum; }

// MARK: Reading the built formatter

namespace {

icu::DecimalFormat* asDecimal(icu::NumberFormat& format) { return dynamic_cast<icu::DecimalFormat*>(&format); }

}  // namespace

// Each getter answers the explicit setting, else what the built formatter does (spelled-out
// and ordinal styles: the fallback).
#define HB_NF_GETTER(Type, name, field, expression, fallback)           \
  Type NSNumberFormatter::name() {                                      \
    if (settings_->field) return Type(*settings_->field);               \
    icu::DecimalFormat* decimal = asDecimal(built());                   \
    return decimal ? Type(expression) : Type(fallback);                 \
  }
#define HB_NF_SETTER(Type, name, field, Stored)                         \
  void NSNumberFormatter::name(Type value) {                            \
    settings_->field = Stored(value);                                   \
    invalidate();                                                       \
  }

HB_NF_GETTER(uint64_t, minimumIntegerDigits, minimumIntegerDigits, decimal->getMinimumIntegerDigits(), 1)
HB_NF_SETTER(uint64_t, setMinimumIntegerDigits, minimumIntegerDigits, int32_t)
HB_NF_GETTER(uint64_t, maximumIntegerDigits, maximumIntegerDigits, decimal->getMaximumIntegerDigits(), 42)
HB_NF_SETTER(uint64_t, setMaximumIntegerDigits, maximumIntegerDigits, int32_t)
HB_NF_GETTER(uint64_t, minimumFractionDigits, minimumFractionDigits, decimal->getMinimumFractionDigits(), 0)
HB_NF_GETTER(uint64_t, maximumFractionDigits, maximumFractionDigits, decimal->getMaximumFractionDigits(), 0)
HB_NF_GETTER(bool, usesSignificantDigits, usesSignificantDigits, decimal->areSignificantDigitsUsed(), false)
HB_NF_SETTER(bool, setUsesSignificantDigits, usesSignificantDigits, bool)
HB_NF_GETTER(uint64_t, minimumSignificantDigits, minimumSignificantDigits, decimal->getMinimumSignificantDigits(), 1)
HB_NF_SETTER(uint64_t, setMinimumSignificantDigits, minimumSignificantDigits, int32_t)
HB_NF_GETTER(uint64_t, maximumSignificantDigits, maximumSignificantDigits, decimal->getMaximumSignificantDigits(), 6)
HB_NF_SETTER(uint64_t, setMaximumSignificantDigits, maximumSignificantDigits, int32_t)
HB_NF_GETTER(bool, usesGroupingSeparator, usesGroupingSeparator, decimal->isGroupingUsed(), false)
HB_NF_SETTER(bool, setUsesGroupingSeparator, usesGroupingSeparator, bool)
HB_NF_GETTER(uint64_t, groupingSize, groupingSize, std::max(0, decimal->getGroupingSize()), 0)
HB_NF_SETTER(uint64_t, setGroupingSize, groupingSize, int32_t)
HB_NF_GETTER(uint64_t, secondaryGroupingSize, secondaryGroupingSize, std::max(0, decimal->getSecondaryGroupingSize()), 0)
HB_NF_SETTER(uint64_t, setSecondaryGroupingSize, secondaryGroupingSize, int32_t)
HB_NF_GETTER(bool, alwaysShowsDecimalSeparator, alwaysShowsDecimalSeparator, decimal->isDecimalSeparatorAlwaysShown(),
             false)
HB_NF_SETTER(bool, setAlwaysShowsDecimalSeparator, alwaysShowsDecimalSeparator, bool)
HB_NF_GETTER(int64_t, formatWidth, formatWidth, decimal->getFormatWidth(), 0)
HB_NF_SETTER(int64_t, setFormatWidth, formatWidth, int32_t)
HB_NF_GETTER(QString, paddingCharacter, paddingCharacter, fromICU(decimal->getPadCharacterString()), u" "_qs)
HB_NF_SETTER(const QString&, setPaddingCharacter, paddingCharacter, QString)
HB_NF_GETTER(NSNumberFormatterPadPosition, paddingPosition, paddingPosition, decimal->getPadPosition(),
             NSNumberFormatterPadBeforePrefix)
HB_NF_SETTER(NSNumberFormatterPadPosition, setPaddingPosition, paddingPosition, NSNumberFormatterPadPosition)
#undef HB_NF_GETTER
#undef HB_NF_SETTER

// Fraction digits keep minimum <= maximum, as ICU does, so an explicit one moves the other.
void NSNumberFormatter::setMinimumFractionDigits(uint64_t digits) {
  settings_->minimumFractionDigits = int32_t(digits);
  if (settings_->maximumFractionDigits && *settings_->maximumFractionDigits < int32_t(digits))
    settings_->maximumFractionDigits = int32_t(digits);
  invalidate();
}

void NSNumberFormatter::setMaximumFractionDigits(uint64_t digits) {
  settings_->maximumFractionDigits = int32_t(digits);
  if (settings_->minimumFractionDigits && *settings_->minimumFractionDigits > int32_t(digits))
    settings_->minimumFractionDigits = int32_t(digits);
  invalidate();
}

Ref<NSNumber> NSNumberFormatter::multiplier() {
  if (settings_->multiplier) return NSNumber::numberWithDouble(*settings_->multiplier);
  icu::DecimalFormat* decimal = asDecimal(built());
  const int32_t factor = decimal ? decimal->getMultiplier() : 1;
  return factor == 1 ? nullptr : NSNumber::numberWithLongLong(factor);
}

void NSNumberFormatter::setMultiplier(const Ref<NSNumber>& multiplier) {
  settings_->multiplier = multiplier ? std::optional<double>(multiplier->doubleValue()) : std::nullopt;
  invalidate();
}

void NSNumberFormatter::setRoundingMode(NSNumberFormatterRoundingMode mode) {
  roundingMode_ = mode;
  invalidate();
}

Ref<NSNumber> NSNumberFormatter::roundingIncrement() {
  if (settings_->roundingIncrement) return NSNumber::numberWithDouble(*settings_->roundingIncrement);
  icu::DecimalFormat* decimal = asDecimal(built());
  return NSNumber::numberWithDouble(decimal ? decimal->getRoundingIncrement() : 0);
}

void NSNumberFormatter::setRoundingIncrement(const Ref<NSNumber>& increment) {
  settings_->roundingIncrement = increment ? std::optional<double>(increment->doubleValue()) : std::nullopt;
  invalidate();
}

// MARK: Patterns and affixes

QString NSNumberFormatter::positiveFormat() {
  if (settings_->positiveFormat) return *settings_->positiveFormat;
  icu::DecimalFormat* decimal = asDecimal(built());
  if (!decimal) return QString();
  icu::UnicodeString pattern;
  return splitPattern(fromICU(decimal->toPattern(pattern))).first;
}

void NSNumberFormatter::setPositiveFormat(const QString& format) {
  settings_->positiveFormat = format;
  settings_->dropPatternSettings();
  invalidate();
}

QString NSNumberFormatter::negativeFormat() {
  if (settings_->negativeFormat) return *settings_->negativeFormat;
  icu::DecimalFormat* decimal = asDecimal(built());
  if (!decimal) return QString();
  icu::UnicodeString pattern;
  const auto [positive, negative] = splitPattern(fromICU(decimal->toPattern(pattern)));
  return negative.isEmpty() ? u'-' + positive : negative;
}

void NSNumberFormatter::setNegativeFormat(const QString& format) {
  settings_->negativeFormat = format;
  settings_->dropPatternSettings();
  invalidate();
}

#define HB_NF_AFFIX(name, Setter, field, icuGetter)      \
  QString NSNumberFormatter::name() {                    \
    if (settings_->field) return *settings_->field;      \
    icu::DecimalFormat* decimal = asDecimal(built());    \
    if (!decimal) return QString();                      \
    icu::UnicodeString affix;                            \
    return fromICU(decimal->icuGetter(affix));           \
  }                                                      \
  void NSNumberFormatter::Setter(const QString& text) {  \
    settings_->field = text;                             \
    invalidate();                                        \
  }
HB_NF_AFFIX(positivePrefix, setPositivePrefix, positivePrefix, getPositivePrefix)
HB_NF_AFFIX(positiveSuffix, setPositiveSuffix, positiveSuffix, getPositiveSuffix)
HB_NF_AFFIX(negativePrefix, setNegativePrefix, negativePrefix, getNegativePrefix)
HB_NF_AFFIX(negativeSuffix, setNegativeSuffix, negativeSuffix, getNegativeSuffix)
#undef HB_NF_AFFIX

// MARK: Symbols

namespace {

QString symbolOf(icu::NumberFormat& format, const QString& localeIdentifier, Symbol symbol) {
  if (auto* decimal = dynamic_cast<icu::DecimalFormat*>(&format))
    return fromICU(decimal->getDecimalFormatSymbols()->getConstSymbol(symbol));
  UErrorCode status = U_ZERO_ERROR;
  const icu::DecimalFormatSymbols symbols(localeFor(localeIdentifier), status);
  return U_SUCCESS(status) ? fromICU(symbols.getConstSymbol(symbol)) : QString();
}

}  // namespace

#define HB_NF_SYMBOL(name, Setter, symbol)                                            \
  QString NSNumberFormatter::name() {                                                 \
    const auto found = settings_->symbols.find(icu::DecimalFormatSymbols::symbol);    \
    if (found != settings_->symbols.end()) return found->second;                      \
    return symbolOf(built(), localeIdentifier_, icu::DecimalFormatSymbols::symbol);   \
  }                                                                                   \
  void NSNumberFormatter::Setter(const QString& text) {                               \
    if (text.isNull())                                                                \
      settings_->symbols.erase(icu::DecimalFormatSymbols::symbol);                    \
    else                                                                              \
      settings_->symbols[icu::DecimalFormatSymbols::symbol] = text;                   \
    invalidate();                                                                     \
  }
HB_NF_SYMBOL(decimalSeparator, setDecimalSeparator, kDecimalSeparatorSymbol)
HB_NF_SYMBOL(groupingSeparator, setGroupingSeparator, kGroupingSeparatorSymbol)
HB_NF_SYMBOL(currencyDecimalSeparator, setCurrencyDecimalSeparator, kMonetarySeparatorSymbol)
HB_NF_SYMBOL(currencyGroupingSeparator, setCurrencyGroupingSeparator, kMonetaryGroupingSeparatorSymbol)
HB_NF_SYMBOL(currencySymbol, setCurrencySymbol, kCurrencySymbol)
HB_NF_SYMBOL(internationalCurrencySymbol, setInternationalCurrencySymbol, kIntlCurrencySymbol)
HB_NF_SYMBOL(percentSymbol, setPercentSymbol, kPercentSymbol)
HB_NF_SYMBOL(perMillSymbol, setPerMillSymbol, kPerMillSymbol)
HB_NF_SYMBOL(minusSign, setMinusSign, kMinusSignSymbol)
HB_NF_SYMBOL(plusSign, setPlusSign, kPlusSignSymbol)
HB_NF_SYMBOL(exponentSymbol, setExponentSymbol, kExponentialSymbol)
HB_NF_SYMBOL(notANumberSymbol, setNotANumberSymbol, kNaNSymbol)
HB_NF_SYMBOL(positiveInfinitySymbol, setPositiveInfinitySymbol, kInfinitySymbol)
#undef HB_NF_SYMBOL

QString NSNumberFormatter::currencyCode() {
  if (settings_->currencyCode) return *settings_->currencyCode;
  icu::DecimalFormat* decimal = asDecimal(built());
  if (decimal) return QString::fromUtf16(decimal->getCurrency());
  return symbolOf(built(), localeIdentifier_, icu::DecimalFormatSymbols::kIntlCurrencySymbol);
}

void NSNumberFormatter::setCurrencyCode(const QString& code) {
  settings_->currencyCode = code.isNull() ? std::nullopt : std::optional<QString>(code);
  invalidate();
}

QString NSNumberFormatter::negativeInfinitySymbol() {
  if (settings_->negativeInfinitySymbol) return *settings_->negativeInfinitySymbol;
  icu::UnicodeString text;
  UErrorCode status = U_ZERO_ERROR;
  built().format(icu::Formattable(-std::numeric_limits<double>::infinity()), text, status);
  return fromICU(text);
}

void NSNumberFormatter::setNegativeInfinitySymbol(const QString& symbol) {
  settings_->negativeInfinitySymbol = symbol.isNull() ? std::nullopt : std::optional<QString>(symbol);
}
