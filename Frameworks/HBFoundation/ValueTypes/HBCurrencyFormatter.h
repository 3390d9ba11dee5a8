// HBCurrencyFormatter: a number formatter for money amounts in a locality's conventions.
#pragma once

#include "HBFoundation/Platform/Foundation/NSNumberFormatter.h"

#include <QString>

#include <cstdint>

class HBLocality;
class NSRegularExpression;

// Puts the locality's currency symbol where the locality says (0 after the amount, 1 before
// it, 2 after it with a space, 3 before it with a space; any other position counts as 0),
// writes negative amounts in the locale's form ("(…)" for "en_US"), can hide zeros, and reads
// amounts typed in the locale's other negative forms too. An empty currency symbol gives a
// plain decimal formatter. Belongs to the thread of its owner.
class HBCurrencyFormatter : public NSNumberFormatter {
  HB_OBJECT(HBCurrencyFormatter, NSNumberFormatter)
public:
  // The expression "#[#,#0.]*0", compiled once, that finds the number part of a format.
  static Ref<NSRegularExpression> numberFormatRegEx();
  // The number part of the format placed next to "¤" by the position (no-break spaces for 2
  // and 3); with a "(" in the format the part before the first "(" stays in front and the
  // placed part goes in parentheses. Negative: made sure to read as negative. A format
  // without a number part stays as it is.
  static QString formatByAdjustingFormatToSymbolPositionNegative(const QString& format, int32_t position,
                                                                 bool negative);
  // The format itself when it holds "(" or "-", else "-" and the format.
  static QString ensureNegativityInFormat(const QString& format);

  // A nil locality is a programming error.
  Ref<HBCurrencyFormatter> initWithLocalityHideZeroes(const Ref<HBLocality>& locality, bool hideZeroes);

  // The positive format in parentheses for "en_US" and "fr_NE", else the current negative format.
  QString localeAdjustedNegativeFormat();

  // The platform's text without the no-break space that it puts between the symbol and the
  // number where the locality wants none.
  QString stringForObjectValue(const Id& value) override;
  // Tries the text (trimmed with hideZeroes) as the formatter writes it, then in the locale's
  // own negative form, then, when it holds "-", with "−" (U+2212) in its place; the last
  // attempt's error is reported.
  bool getObjectValueForStringRangeError(Id* value, const QString& string, NSRange* range,
                                         Ref<NSError>* error) override;

  Ref<HBLocality> locality() const { return locality_; }
  bool hideZeroes() const { return hideZeroes_; }

protected:
  HBCurrencyFormatter();  // out of line: the fields hold forward-declared classes
  ~HBCurrencyFormatter() override;

private:
  Ref<HBLocality> locality_;
  bool hideZeroes_ = false;
  // The locale's own negative format with the symbol moved to the locality's position; the
  // second chance for parsing; null for a plain decimal formatter.
  QString _originalNegativeFormat;
  // The symbol joined with a no-break space on the side where the locality wants no space;
  // null for positions 2 and 3.
  QString _currencySymbolWithSpace;
  QString currencySymbol_;  // the locality's symbol, put back in place of the joined form
};
