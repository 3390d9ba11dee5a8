// NSByteCountFormatter: byte counts as text with adaptive units ("1.5 MB", "999 bytes", "Zero KB").
#pragma once

#include "HBFoundation/Platform/Foundation/NSFormatter.h"
#include "HBFoundation/Platform/Foundation/NSNumberFormatter.h"
#include "HBFoundation/Platform/Runtime/HBDefines.h"

#include <QString>

#include <cstdint>

// The units a formatter may choose from (the platform's bits).
enum NSByteCountFormatterUnits : uint64_t {
  NSByteCountFormatterUseDefault = 0,  // every unit
  NSByteCountFormatterUseBytes = 1 << 0,
  NSByteCountFormatterUseKB = 1 << 1,
  NSByteCountFormatterUseMB = 1 << 2,
  NSByteCountFormatterUseGB = 1 << 3,
  NSByteCountFormatterUseTB = 1 << 4,
  NSByteCountFormatterUsePB = 1 << 5,
  NSByteCountFormatterUseEB = 1 << 6,
  NSByteCountFormatterUseZB = 1 << 7,
  NSByteCountFormatterUseYBOrHigher = 0x0FFull << 8,
  NSByteCountFormatterUseAll = 0x0FFFFull,
};
HB_OPTIONS_OPERATORS(NSByteCountFormatterUnits)

enum NSByteCountFormatterCountStyle : int64_t {
  NSByteCountFormatterCountStyleFile = 0,    // decimal: 1 KB = 1000 bytes
  NSByteCountFormatterCountStyleMemory = 1,  // binary: 1 KB = 1024 bytes
  NSByteCountFormatterCountStyleDecimal = 2,
  NSByteCountFormatterCountStyleBinary = 3,
};

// Writes a byte count in the largest allowed unit of which it holds at least one (a count
// that rounds up to the next unit is written in that unit), the number through a number
// formatter of the locale, so separators follow it. Unit names are the platform's English
// abbreviations ("bytes", "byte", "KB" … "YB") in every locale and count style.
// Adaptive digits: none for bytes and KB, 1 for MB, 2 for GB and above, trailing zeros
// dropped unless zeroPadsFractionDigits. Not adaptive: up to three significant digits, whole
// digits never dropped. Zero is "Zero KB" with nonnumeric formatting (in KB when KB is
// allowed, else the smallest allowed unit). The formatter does not parse.
// Belongs to one thread; the number formatter it uses is made once and kept.
class NSByteCountFormatter : public NSFormatter {
  HB_OBJECT(NSByteCountFormatter, NSFormatter)
public:
  Ref<NSByteCountFormatter> init();

  static QString stringFromByteCountCountStyle(int64_t byteCount, NSByteCountFormatterCountStyle countStyle);

  QString stringFromByteCount(int64_t byteCount);
  QString stringForObjectValue(const Id& value) override;  // numbers only; QString() otherwise
  // Always false: the description says byte counts are not read.
  bool getObjectValueForStringErrorDescription(Id* value, const QString& string, QString* errorDescription) override;

  NSByteCountFormatterUnits allowedUnits() const { return allowedUnits_; }
  void setAllowedUnits(NSByteCountFormatterUnits units) { allowedUnits_ = units; }
  NSByteCountFormatterCountStyle countStyle() const { return countStyle_; }
  void setCountStyle(NSByteCountFormatterCountStyle style) { countStyle_ = style; }
  bool allowsNonnumericFormatting() const { return allowsNonnumericFormatting_; }  // true by default
  void setAllowsNonnumericFormatting(bool allows) { allowsNonnumericFormatting_ = allows; }
  bool includesUnit() const { return includesUnit_; }  // true by default
  void setIncludesUnit(bool includes) { includesUnit_ = includes; }
  bool includesCount() const { return includesCount_; }  // true by default
  void setIncludesCount(bool includes) { includesCount_ = includes; }
  // Appends " (1,500,000 bytes)" when the unit is not bytes.
  bool includesActualByteCount() const { return includesActualByteCount_; }
  void setIncludesActualByteCount(bool includes) { includesActualByteCount_ = includes; }
  bool isAdaptive() const { return adaptive_; }  // true by default
  void setAdaptive(bool adaptive) { adaptive_ = adaptive; }
  bool zeroPadsFractionDigits() const { return zeroPadsFractionDigits_; }
  void setZeroPadsFractionDigits(bool pads) { zeroPadsFractionDigits_ = pads; }
  // The middle of a sentence writes "zero KB"; every other context "Zero KB".
  NSFormattingContext formattingContext() const { return formattingContext_; }
  void setFormattingContext(NSFormattingContext context) { formattingContext_ = context; }
  // An ICU locale identifier for the number text; null: the current locale.
  QString localeIdentifier() const { return localeIdentifier_; }
  void setLocaleIdentifier(const QString& identifier);

protected:
  NSByteCountFormatter() = default;

private:
  // A decimal formatter of the locale with 0 to 2 fraction digits, padded or not; made once.
  NSNumberFormatter& numberFormatter(int fractionDigits, bool padsFractionDigits);

  NSByteCountFormatterUnits allowedUnits_ = NSByteCountFormatterUseDefault;
  NSByteCountFormatterCountStyle countStyle_ = NSByteCountFormatterCountStyleFile;
  bool allowsNonnumericFormatting_ = true;
  bool includesUnit_ = true;
  bool includesCount_ = true;
  bool includesActualByteCount_ = false;
  bool adaptive_ = true;
  bool zeroPadsFractionDigits_ = false;
  NSFormattingContext formattingContext_ = NSFormattingContextUnknown;
  QString localeIdentifier_;
  Ref<NSNumberFormatter> numberFormatters_[6];  // by fraction digits and padding; reset by a locale change
};
