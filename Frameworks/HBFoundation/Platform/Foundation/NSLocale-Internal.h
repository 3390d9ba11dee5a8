// NSLocale-Internal: conversions between this layer's strings and dates and ICU's, shared by
// the locale, time-zone, calendar and date-formatter classes.
#pragma once

#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Runtime/Ref.h"

#include <QString>

#include <unicode/dtfmtsym.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

class NSArray;

namespace HB::ICU {

inline QString fromUnicode(const icu::UnicodeString& text) {
  if (text.isBogus()) return QString();
  return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

inline icu::UnicodeString toUnicode(const QString& text) {
  return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

// ICU counts milliseconds since 1970 as a double; this layer seconds since 2001.
inline UDate udateFromInterval(NSTimeInterval interval) { return (interval + NSTimeIntervalSince1970) * 1000.0; }
inline NSTimeInterval intervalFromUDate(UDate date) { return date / 1000.0 - NSTimeIntervalSince1970; }

// The name lists calendars and date formatters share (arrays of strings; weekdays from
// Sunday). Defined in NSCalendar.cpp.
enum class SymbolList {
  Eras, LongEras,
  Months, ShortMonths, VeryShortMonths, StandaloneMonths, ShortStandaloneMonths, VeryShortStandaloneMonths,
  Weekdays, ShortWeekdays, VeryShortWeekdays, StandaloneWeekdays, ShortStandaloneWeekdays,
  VeryShortStandaloneWeekdays,
  Quarters, ShortQuarters, StandaloneQuarters, ShortStandaloneQuarters,
};
Ref<NSArray> symbolList(const icu::DateFormatSymbols& symbols, SymbolList list);
QString amPmSymbol(const icu::DateFormatSymbols& symbols, bool pm);

}  // namespace HB::ICU
