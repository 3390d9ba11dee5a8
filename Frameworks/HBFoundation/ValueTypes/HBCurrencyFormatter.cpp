// HBCurrencyFormatter: setting up the formats for the locality, writing and reading amounts.
#include "HBFoundation/ValueTypes/HBCurrencyFormatter.h"

#include "HBFoundation/Extensions/NSString-HBExtensions.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSRegularExpression.h"
#include "HBFoundation/Platform/Foundation/NSTextCheckingResult.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBLocality.h"

HB_IMPLEMENT_CLASS(HBCurrencyFormatter, NSNumberFormatter) {}

namespace {
constexpr QChar kNoBreakSpace = QChar(0x00A0);
constexpr QChar kMinusSign = QChar(0x2212);
}  // namespace

HBCurrencyFormatter::HBCurrencyFormatter() = default;
HBCurrencyFormatter::~HBCurrencyFormatter() = default;

Ref<NSRegularExpression> HBCurrencyFormatter::numberFormatRegEx() {
  static NSRegularExpression* const expression = [] {
    Ref<NSRegularExpression> made =
        NSRegularExpression::regularExpressionWithPatternOptionsError(u"#[#,#0.]*0"_qs, NSRegularExpressionOptions(0), nullptr);
    HBAssert(made, "the number-format expression does not compile");
    made->retain();  // kept for the process
    return made.get();
  }();
  return expression;
}

QString HBCurrencyFormatter::formatByAdjustingFormatToSymbolPositionNegative(const QString& format, int32_t position,
                                                                            bool negative) {
  const NSRange match = numberFormatRegEx()->rangeOfFirstMatchInStringOptionsRange(
      format, NSMatchingOptions(0), NSRange{0, uint64_t(format.size())});
  if (int64_t(match.location) == NSNotFound) return format;  // nothing to place: leave the format alone
  const QString number = format.mid(qsizetype(match.location), qsizetype(match.length));
  QString placed;
  switch (position) {
    case 1: placed = u"¤"_qs + number; break;
    case 2: placed = number + kNoBreakSpace + u"¤"_qs; break;
    case 3: placed = u"¤"_qs + kNoBreakSpace + number; break;
    default: placed = number + u"¤"_qs; break;
  }
  const qsizetype parenthesis = format.indexOf(u'(');
  QString adjusted = parenthesis < 0 ? placed : format.left(parenthesis) + u"("_qs + placed + u")"_qs;
  return negative ? ensureNegativityInFormat(adjusted) : adjusted;
}

QString HBCurrencyFormatter::ensureNegativityInFormat(const QString& format) {
  if (format.contains(u'(') || format.contains(u'-')) return format;
  return u"-"_qs + format;
}

Ref<HBCurrencyFormatter> HBCurrencyFormatter::initWithLocalityHideZeroes(const Ref<HBLocality>& locality,
                                                                          bool hideZeroes) {
  if (!super::init()) return nullptr;
  HBAssert(locality, "HBCurrencyFormatter needs a locality");
  locality_ = locality;
  hideZeroes_ = hideZeroes;
  setLocale(locality->locale());
  setLenient(true);

  const QString symbol = locality->currencySymbol();
  if (!symbol.isNull() && symbol.isEmpty()) {
    setNumberStyle(NSNumberFormatterDecimalStyle);
    return this;
  }
  setNumberStyle(NSNumberFormatterCurrencyStyle);
  // Zeros are hidden whenever asked, also in the locale's own currency.
  if (hideZeroes_) setZeroSymbol(u""_qs);
  if (symbol.isNull()) {
    // The symbol stays where the locale puts it, so the locale's own negative form is the
    // second chance as it stands.
    _originalNegativeFormat = negativeFormat();
    setNegativeFormat(ensureNegativityInFormat(localeAdjustedNegativeFormat()));
    return this;
  }
  const int32_t position = locality->currencySymbolPosition();
  // Both of the locale's formats before either changes: a negative format derived from the
  // positive one would follow it.
  const QString localePositiveFormat = positiveFormat();
  const QString localeNegativeFormat = negativeFormat();
  setPositiveFormat(formatByAdjustingFormatToSymbolPositionNegative(localePositiveFormat, position, false));
  _originalNegativeFormat = formatByAdjustingFormatToSymbolPositionNegative(localeNegativeFormat, position, true);
  // localeAdjustedNegativeFormat wraps the positive format adjusted just above for "en_US".
  setNegativeFormat(formatByAdjustingFormatToSymbolPositionNegative(localeAdjustedNegativeFormat(), position, true));
  setCurrencySymbol(symbol);
  currencySymbol_ = symbol;
  if (position == 1) {
    _currencySymbolWithSpace = symbol + kNoBreakSpace;
  } else if (position != 2 && position != 3) {
    _currencySymbolWithSpace = kNoBreakSpace + symbol;
  }
  return this;
}

QString HBCurrencyFormatter::localeAdjustedNegativeFormat() {
  QString identifier = localeIdentifier();
  identifier.replace(u'-', u'_');
  if (identifier == u"en_US"_qs || identifier == u"fr_NE"_qs) return u"("_qs + positiveFormat() + u")"_qs;
  return negativeFormat();
}

QString HBCurrencyFormatter::stringForObjectValue(const Id& value) {
  QString text = super::stringForObjectValue(value);
  if (!_currencySymbolWithSpace.isEmpty()) text.replace(_currencySymbolWithSpace, currencySymbol_);
  return text;
}

bool HBCurrencyFormatter::getObjectValueForStringRangeError(Id* value, const QString& string, NSRange* range,
                                                           Ref<NSError>* error) {
  // The attempts parse the text of the range as a whole; trimming would shift a range, so
  // they take the text itself.
  const NSRange given = range ? *range : NSRange{0, uint64_t(string.size())};
  QString text = range ? string.mid(qsizetype(given.location), qsizetype(given.length)) : string;
  if (hideZeroes_) text = HB::stringByTrimmingSpaces(text);
  const auto attempt = [&](const QString& candidate) {
    return super::getObjectValueForStringRangeError(value, candidate, nullptr, error);
  };
  bool parsed = attempt(text);
  if (!parsed && !_originalNegativeFormat.isNull()) {
    const QString negative = negativeFormat();
    setNegativeFormat(_originalNegativeFormat);
    parsed = attempt(text);
    setNegativeFormat(negative);
  }
  if (!parsed && text.contains(u'-')) {
    QString withMinusSigns = text;
    withMinusSigns.replace(u'-', kMinusSign);
    parsed = attempt(withMinusSigns);
  }
  if (!parsed && range) *range = NSRange{given.location, 0};
  return parsed;
}
