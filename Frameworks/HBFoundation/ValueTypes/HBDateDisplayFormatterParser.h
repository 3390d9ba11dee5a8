// HBDateDisplayFormatterParser: turns a date display format into its parts.
#pragma once

#include "HBFoundation/Platform/Foundation/NSDateFormatter.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

class HBDateDisplayFormatter;
class HBDateDisplayFormatterPart;
class NSMutableArray;
class NSRegularExpression;

// The state of one parse (see HBDateDisplayFormatter for the language). Each run of literal
// and localised text becomes one string part; every other pattern ends the run before it.
// A parser serves one thread; the regular expressions are shared and immutable.
class HBDateDisplayFormatterParser : public NSObject {
  HB_OBJECT(HBDateDisplayFormatterParser, NSObject)
 public:
  // Made together once, on the first use of any, from any thread.
  static Ref<NSRegularExpression> mainRegEx();              // "@X{content}", X one of LTPMWQSE
  static Ref<NSRegularExpression> weekNumberRegEx();        // "(w)?(Sy?)?"
  static Ref<NSRegularExpression> modifyingPatternRegEx();  // +'template' or a word
  static Ref<NSRegularExpression> leadingZerosRegEx();      // "@[MdhHkKms]"

  // "short" 1, "medium" 2, "long" 3, "full" 4, anything else no style.
  static NSDateFormatterStyle formatterStyleForString(const QString& string);
  // The pattern without the first unquoted field of each letter of the word, in order ("<"
  // first: with the literal text before the field; ">" last: with the text after it).
  static QString patternByRemovingFieldsOfWord(const QString& pattern, const QString& word);

  Ref<HBDateDisplayFormatterParser> init() { return super::init() ? this : nullptr; }

  // Starts afresh on every call. Raises NSInternalInconsistencyException for an M pattern of
  // fewer than two words.
  Ref<NSMutableArray> partsFromDateFormatWithFormatter(const QString& format,
                                                       const Ref<HBDateDisplayFormatter>& formatter);

  // Plain text ("\@" becomes "@") or a key to localise, appended to the pending literal.
  void addLiteralStringLocalize(const QString& string, bool localize);
  // Adds the pending literal as a string part unless it is empty, and clears it.
  void closePendingLiteral();
  Ref<HBDateDisplayFormatterPart> partForModifyingPatternWithContent(const QString& content);
  // The pattern with its leading-zero markers resolved by the formatter's leading zeros (all
  // one digit without a formatter).
  QString resolveLeadingZerosInPatternFormatWithFormatter(const QString& format,
                                                          const Ref<HBDateDisplayFormatter>& formatter);

 protected:
  HBDateDisplayFormatterParser() = default;

 private:
  // A platform date formatter with the formatter's locality.
  Ref<NSDateFormatter> makeDateFormatter() const;

  Ref<HBDateDisplayFormatter> _formatter;
  Ref<NSMutableArray> _parts;
  QString _pendingLiteral;
};
