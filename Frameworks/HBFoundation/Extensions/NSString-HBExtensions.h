// NSString(HBExtensions): the system's string operations, as free functions on QString.
#pragma once

#include <QString>
#include <QStringList>

#include "HBFoundation/Platform/Foundation/NSGeometry.h"

#include <cstdint>

namespace HB {

// Throughout, a null QString is nil: operations returning a string answer nil for a nil
// receiver (as a message to nil would), and the predicates answer false. "White space" is
// tab plus the space separators (Zs); "white space and newline" adds every separator (Z*),
// U+000A to U+000D and U+0085.

// MARK: Case

// The string with its first character made upper-case (lower-case) and the rest unchanged;
// the empty string stays empty and a null string stays null. A first character outside the
// Basic Multilingual Plane (a surrogate pair) is changed as one character.
QString stringWithUppercaseFirstLetter(const QString& string);
QString stringWithLowercaseFirstLetter(const QString& string);
// The first character of every word (Unicode word boundaries) upper-cased, the rest unchanged.
QString stringByCaptializingFirstLetterOfWords(const QString& string);
// The words joined without what stands between them: the first with a lower-case first
// letter, the others with an upper-case one; inner letters keep their case.
QString stringByTransformingWordsToCamelCase(const QString& string);

// MARK: Quoting and escaping

// Nil for the empty string, else the string.
QString nilIfEmpty(const QString& string);
// A backslash before every double quote and apostrophe (for script string literals).
QString quoteJavascriptQuotes(const QString& string);
// Comma-separated field quoting: when the string holds a double quote, line feed or carriage
// return, every double quote is doubled and the whole wrapped in double quotes.
QString quoteQuotes(const QString& string);
// Closes and reopens double-quoted text around escaped "\n" and line feeds so that each
// line stands quoted on its own; the string itself when nothing had to be inserted.
QString stringByQuotingEachLineIfNecessary(const QString& string);
QString wrappedInSingleQuotes(const QString& string);
// "<" → "&lt;" and ">" → "&gt;"; "&" and quotes stay as they are.
QString stringByHTMLEscaping(const QString& string);
// The name as it may stand in a style sheet: after the prefix, "_" doubled and " " made "_";
// unless `location` (a class attribute), every non-word character gets a backslash.
QString stringByEscapingForCSSNameLocationPrefix(const QString& string, bool location, const QString& prefix);

// MARK: White space, lines and control characters

QString stringByRemovingSurroundingWhitespace(const QString& string);  // line breaks stay
QString stringByTrimmingSpaces(const QString& string);                 // line breaks go too
QString stringByReducingWhitespaces(const QString& string);            // each run → one " "
bool hasTrimmableWhiteSpaceAndNewline(const QString& string);
bool isWhitespaceAndNewline(const QString& string);
QString stringByRemovingLineBreaks(const QString& string);          // LF, CR → " "
QString stringByRemovingTabsAndLineBreaks(const QString& string);   // LF, CR, tab → " "
QString stringByRemovingFirstLine(const QString& string);
QString stringByRemovingLastLine(const QString& string);
QString stringByRemovingNumberOfLinesFromBeginning(const QString& string, qsizetype count);
// Removes control and format characters except tab, line feed, carriage return and U+0085.
QString stringByRemovingControlCharacters(const QString& string);

// MARK: Prefixes, suffixes, key paths

QString firstKeyPathSegment(const QString& string);
QString stringByDeletingSuffixIfItExists(const QString& string, const QString& suffix);
// Cut as many characters as the affix has, without checking that it is there; an affix longer
// than the string raises NSRangeException.
QString stringByDeletingSuffix(const QString& string, const QString& suffix);
QString stringByDeletingPrefix(const QString& string, const QString& prefix);
// Removes the suffixes from the end in passes until a pass removes nothing.
QString stringByDeletingSuffixes(const QString& string, const QStringList& suffixes);
QString stringByDeletingTrailingEllipsis(const QString& string);
QString stringWrappedWithString(const QString& string, const QString& wrapper);
QString stringByReplacingSlashesWithColons(const QString& string);
// The string when not among the titles; else "base NN" with the first free two-digit number.
QString stringByUniquingInTitles(const QString& string, const QStringList& titles);

// MARK: Comparison and searching

// False for a null or empty search string, as the platform's search finds nothing then.
bool containsSubstring(const QString& string, const QString& other);
QString commonPrefixWithString(const QString& string, const QString& other);
QString commonSuffixWithString(const QString& string, const QString& other);
// Nil counts as the empty string.
// The text between the first prefix found within `range` and the next postfix after it (searched
// to the end of the whole string); with `postfixOptional`, a missing postfix reaches to the end.
// (NSNotFound, 0) when the prefix, or a required postfix, is missing. An empty prefix or postfix
// is never found, as with the platform's search.
NSRange rangeOfStringWithPrefixPostfixRangePostfixOptional(const QString& string, const QString& prefix,
                                                           const QString& postfix, NSRange range,
                                                           bool postfixOptional);
bool isStringOrNilEqualToStringOrNil(const QString& first, const QString& second);
QString reverseString(const QString& string);

// MARK: Building strings

// `value` in base 2 to 16 with the digits "0123456789abcdef", "-" before a negative value.
QString directStringWithIntegerBase(int64_t value, int base);
// As above; base-10 values 0 to 19 come from a table built once.
QString stringWithIntegerBase(int64_t value, int base);
QString stringWithPathBacksteps(qsizetype count);  // "../.." for 2
// first + separator + second when both are given; else the one given, or nil.
QString stringByJoiningStringWithStringSeparator(const QString& first, const QString& second,
                                                 const QString& separator);
// The regional-indicator flag of a two-letter upper-case country code; nil when shorter.
QString emojiFlagForCountryCode(const QString& code);
// The MD5 digest of the UTF-8 bytes (up to the first NUL) in lower-case hexadecimal.
QString md5String(const QString& string);

// MARK: URL hosts

QString URLHostByAddingRequiredBrackets(const QString& host);
QString URLHostByRemovingBrackets(const QString& host);

// MARK: URL queries

// A name or value for query text: escaped with the URL-query-allowed set less "&", "=" and
// "+", so the pieces split back apart at "&" and "=" and no reader takes "+" for a space.
// nil stays nil.
QString stringByURLEscapingQueryComponent(const QString& string);

}  // namespace HB
