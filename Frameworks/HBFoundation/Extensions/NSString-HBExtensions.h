// NSString(HBExtensions): the system's string operations, as free functions on QString.
#pragma once

#include <QString>
#include <QStringList>

#include "HBFoundation/Platform/Foundation/NSGeometry.h"
#include "HBFoundation/Platform/Foundation/NSString-Comparison.h"
#include "HBFoundation/Platform/Foundation/NSStringEncoding.h"
#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/Ref.h"

#include <cstdint>

class NSArray;
class NSCharacterSet;
class NSDictionary;
class NSError;
class NSTextCheckingResult;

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
// The shared inverse of the white-space-and-newline set.
Ref<NSCharacterSet> iwsnSet();

// MARK: Character sets

// Every character (code point) of the set replaced by `substitute`; the string itself when
// none occurs.
QString stringWithSubstituteForCharactersFromSet(const QString& string, const QString& substitute,
                                                 const Ref<NSCharacterSet>& set);
// Whether every character (code point) is in the set; true for the empty string.
bool onlyContainsCharactersFromSet(const QString& string, const Ref<NSCharacterSet>& set);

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
// Both reversed, the common prefix under the options, reversed back; the string itself
// when `other` is nil.
QString commonSuffixWithStringOptions(const QString& string, const QString& other, NSStringCompareOptions options);
// The platform's comparison without options, over the whole string, in the locale (an ICU
// identifier such as "de_DE"; nil: not localised).
NSComparisonResult compareLocale(const QString& string, const QString& other, const QString& localeIdentifier);
// Non-overlapping occurrences under the options, each search starting after the last match.
uint64_t countOfStringOptions(const QString& string, const QString& search, NSStringCompareOptions options);
// The ranges (NSValue) of every occurrence; with `entireWords` the search text is taken
// as a regular expression between word boundaries. Nil when there is none.
Ref<NSArray> rangesOfStringOptionsEntireWords(const QString& string, const QString& search,
                                              NSStringCompareOptions options, bool entireWords);
// `block(range, &stop)` for each occurrence; backwards with NSBackwardsSearch.
void enumerateOccurencesOfStringOptionsUsingBlock(const QString& string, const QString& search,
                                                  NSStringCompareOptions options,
                                                  HB::FunctionRef<void(NSRange, bool*)> block);
// Whether the text holds more than one paragraph (LF, CR, CR LF or U+2029 ends one).
bool hasMultipleParagraphs(const QString& string);
// The text of capture group `index` of the match; nil for a nil match or a group that took
// no part.
QString substringWithMatchRangeIndex(const QString& string, const Ref<NSTextCheckingResult>& match, uint64_t index);

// MARK: Paths

// The path of `path` relative to the directory of `string` (a file path): "/a/b/c.txt" to
// "/a/d/e.txt" gives "../d/e.txt"; the same path gives its last component.
QString relativePathToPath(const QString& string, const QString& path);

// MARK: Decoding and style sheets

// The bytes of Base64 text; characters outside the alphabet are skipped. Null when the rest
// is not Base64 (a length that is not a multiple of four, or "=" other than at the end);
// `error` is never set.
QByteArray decodeBase64Error(const QString& string, Ref<NSError>* error);
// "a: 1; b : x" as a → "1", b → "x"; a part without ":" maps its text to itself.
Ref<NSDictionary> dictionaryWithCSSProperties(const QString& string);

// MARK: Completing separated lists

// The component of a `separator`-separated list around `index`; optionally the text before
// it (ending with the separator), after it (starting with it), and their trimmed, non-empty
// components.
QString componentForInsertionIndexInStringSeparatorPrefixPrefixComponentsSuffixSuffixComponents(
    uint64_t index, const QString& string, QChar separator, QString* prefix, QStringList* prefixComponents,
    QString* suffix, QStringList* suffixComponents);
// The list with the component at `index` completed by the first candidate of `completer`
// (given the typed text) that is not already in the list; nil when the component is empty
// or no candidate fits. `componentRange` receives the range of the completed component and
// `completedRange` the part added after what was typed.
QString completedStringForInsertionIndexSeparatorComponentRangeCompletedRangePreservingCaseCompleter(
    const QString& string, uint64_t index, QChar separator, NSRange* componentRange, NSRange* completedRange,
    bool preservingCase, HB::FunctionRef<QStringList(const QString&)> completer);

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

// MARK: URLs and queries

// Percent escapes, bytes in `encoding`, for every character that may not stand in a URL
// (RFC 2396) and for "+" and "%"; letters, digits, - _ . ! ~ * ' ( ), the reserved
// characters ; / ? : @ & = $ , and "#" stay. Nil when a character to escape cannot be
// written in the encoding.
QString stringByURLEscapingWithEncoding(const QString& string, NSStringEncoding encoding);
// "+" made " ", then percent escapes read as bytes in `encoding`; nil when an escape is
// malformed or its bytes are not valid in the encoding.
QString stringByURLUnescapingWithEncoding(const QString& string, NSStringEncoding encoding);
// A name or value of query text ("name=value&…"): percent escapes for every character
// outside URLQueryKeyValueAllowedCharacterSet, which lacks "&", "=" and "+", so the text
// reads back unchanged through queryDictionaryWithEncoding however it is made up. Nil when
// a character cannot be written in the encoding.
QString stringByURLEscapingQueryComponent(const QString& string, NSStringEncoding encoding = NSUTF8StringEncoding);
// Query text as a dictionary from each name to a mutable array of its values in order;
// nil for empty text. A part with more than one "=", or whose name cannot be unescaped, is
// skipped; a missing or undecodable value is the empty string.
Ref<NSDictionary> queryDictionaryWithEncoding(const QString& string, NSStringEncoding encoding);

// MARK: URL hosts

QString URLHostByAddingRequiredBrackets(const QString& host);
QString URLHostByRemovingBrackets(const QString& host);

// MARK: NSMutableString(HBExtensions)

// `value` read as an unsigned 64-bit number, in base 2 to 16, lower-case digits.
void appendIntegerBase(QString& string, int64_t value, int base);
// The same with upper-case digits, at least `minimalWidth` digits (leading "0"s).
void appendIntegerUppercaseBase(QString& string, int64_t value, int base);
void appendIntegerUppercaseBaseMinimalWidth(QString& string, int64_t value, int base, uint64_t minimalWidth);
// Removes every character XML 1.0 forbids: all but tab, line feed, carriage return, U+0020
// to U+D7FF, U+E000 to U+FFFD and U+10000 to U+10FFFF (so lone surrogates go too).
void removeInvalidXMLCharacters(QString& string);

}  // namespace HB
