// NSString(Comparison): the platform's compare options, comparison, searching and folding of strings.
#pragma once

#include "HBFoundation/Platform/Foundation/NSGeometry.h"
#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstdint>

// The platform's option numbers.
enum NSStringCompareOptions : uint64_t {
  NSCaseInsensitiveSearch = 1,
  NSLiteralSearch = 2,  // UTF-16 units as they stand; otherwise canonically equal texts match
  NSBackwardsSearch = 4,
  NSAnchoredSearch = 8,
  NSNumericSearch = 64,  // runs of decimal digits compare by value ("a2" < "a10")
  NSDiacriticInsensitiveSearch = 128,
  NSWidthInsensitiveSearch = 256,    // full- and half-width forms count as their plain form
  NSForcedOrderingSearch = 512,      // texts that differ never compare equal
  NSRegularExpressionSearch = 1024,  // rangeOfString only: the search text is an ICU pattern
};
HB_OPTIONS_OPERATORS(NSStringCompareOptions)

namespace NS {

// Locales are given by ICU/POSIX identifier ("de_DE", "en"); a null identifier means no
// locale. Without a locale, comparison orders by UTF-16 units of the folded texts (so "B"
// sorts before "a" unless case is ignored), with digit runs by value under NSNumericSearch.
// With a locale, comparison is that locale's ICU collation at the strength the options give.

// The receiver's `range` (UTF-16 units; beyond the length raises NSRangeException) compared
// with the whole of `other`.
NSComparisonResult compareOptionsRangeLocale(const QString& string, const QString& other, NSStringCompareOptions options,
                                             NSRange range, const QString& localeIdentifier);
NSComparisonResult compareOptionsRange(const QString& string, const QString& other, NSStringCompareOptions options,
                                       NSRange range);
NSComparisonResult compareOptions(const QString& string, const QString& other, NSStringCompareOptions options);
NSComparisonResult caseInsensitiveCompare(const QString& string, const QString& other);
// In the process's default locale (ICU's default, taken from the environment).
NSComparisonResult localizedCompare(const QString& string, const QString& other);
NSComparisonResult localizedCaseInsensitiveCompare(const QString& string, const QString& other);
// The order file browsers use: case and diacritics ignored, digits by value, default locale.
NSComparisonResult localizedStandardCompare(const QString& string, const QString& other);
// The identifier of the process's default locale.
QString defaultLocaleIdentifier();

// The first match of `search` within `range` under the options: case-insensitive,
// literal, backwards (the last match), anchored (only at the start of the range, or at
// its end when backwards), diacritic- and width-insensitive, or a regular expression (with
// case-insensitive and anchored only). Matches cover whole characters with their combining
// marks. (NSNotFound, 0) when there is none or the search text is empty.
NSRange rangeOfStringOptionsRange(const QString& string, const QString& search, NSStringCompareOptions options,
                                  NSRange range);
NSRange rangeOfStringOptions(const QString& string, const QString& search, NSStringCompareOptions options);
NSRange rangeOfString(const QString& string, const QString& search);

// The longest start of the receiver that matches a start of `other` under the options
// (literal: UTF-16 units; otherwise whole characters with their marks).
QString commonPrefixWithStringOptions(const QString& string, const QString& other, NSStringCompareOptions options);

// The text with case folded (case-insensitive), marks removed (diacritic-insensitive) and
// full- and half-width forms made plain (width-insensitive), in composed form; unchanged
// when none of the three options is given. The locale is accepted for the platform's
// signature; folding does not depend on it.
QString stringByFoldingWithOptionsLocale(const QString& string, NSStringCompareOptions options,
                                         const QString& localeIdentifier);

}  // namespace NS
