// NSCharacterSet: sets of Unicode code points (over ICU's UnicodeSet), the shared standard sets,
// and the string operations that take a set (trimming, splitting, searching, percent escapes).
#pragma once

#include "HBFoundation/Platform/Foundation/NSGeometry.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>
#include <QStringList>

#include <unicode/uversion.h>

#include <memory>

U_NAMESPACE_BEGIN
class UnicodeSet;
U_NAMESPACE_END

// Immutable and shareable between threads. Membership is by code point: a surrogate pair in a
// string counts as one character, a lone surrogate as itself. Equality and hash by the members.
class NSCharacterSet : public NSObject, virtual public NSCopying, virtual public NSMutableCopying {
  HB_OBJECT(NSCharacterSet, NSObject)
public:
  ~NSCharacterSet() override;

  // MARK: Shared sets, made once for the process
  static Ref<NSCharacterSet> whitespaceCharacterSet();            // tab and the space separators (Zs)
  static Ref<NSCharacterSet> whitespaceAndNewlineCharacterSet();  // Z*, U+0009 to U+000D, U+0085
  static Ref<NSCharacterSet> newlineCharacterSet();     // U+000A to U+000D, U+0085, U+2028, U+2029
  static Ref<NSCharacterSet> controlCharacterSet();     // Cc and Cf
  static Ref<NSCharacterSet> decimalDigitCharacterSet();  // Nd
  static Ref<NSCharacterSet> letterCharacterSet();        // L* and M*
  static Ref<NSCharacterSet> lowercaseLetterCharacterSet();    // Ll
  static Ref<NSCharacterSet> uppercaseLetterCharacterSet();    // Lu and Lt
  static Ref<NSCharacterSet> capitalizedLetterCharacterSet();  // Lt
  static Ref<NSCharacterSet> alphanumericCharacterSet();       // L*, M* and N*
  static Ref<NSCharacterSet> nonBaseCharacterSet();            // M*
  static Ref<NSCharacterSet> punctuationCharacterSet();        // P*
  static Ref<NSCharacterSet> symbolCharacterSet();             // S*
  static Ref<NSCharacterSet> illegalCharacterSet();            // unassigned code points (Cn)
  // The characters that may stand unescaped in each part of a URL: ASCII letters and digits
  // plus the part's marks (user and password "-._~!$&'()*+,;=", host adds ":[]", path
  // "-._~!$&'()*+,=:@/", query and fragment "-._~!$&'()*+,;=:@/?").
  static Ref<NSCharacterSet> URLUserAllowedCharacterSet();
  static Ref<NSCharacterSet> URLPasswordAllowedCharacterSet();
  static Ref<NSCharacterSet> URLHostAllowedCharacterSet();
  static Ref<NSCharacterSet> URLPathAllowedCharacterSet();
  static Ref<NSCharacterSet> URLQueryAllowedCharacterSet();
  static Ref<NSCharacterSet> URLFragmentAllowedCharacterSet();

  // MARK: Making sets
  static Ref<NSCharacterSet> characterSetWithCharactersInString(const QString& string);
  static Ref<NSCharacterSet> characterSetWithRange(NSRange range);  // code points location…
  // An ICU set pattern ("[[:Lu:][0-9]]"); nil for a pattern ICU refuses.
  static Ref<NSCharacterSet> characterSetWithPattern(const QString& pattern);

  // MARK: Members
  bool characterIsMember(char16_t character) const;
  bool longCharacterIsMember(char32_t character) const;
  bool isSupersetOfSet(const NSCharacterSet* other) const;  // nil counts as the empty set
  bool isEmpty() const;
  Ref<NSCharacterSet> invertedSet() const;
  const icu::UnicodeSet& unicodeSet() const { return *set_; }

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  QString description() const override;  // the ICU pattern of the members
  Id copyWithZone(void*) const override;
  Id mutableCopyWithZone(void*) const override;

  // MARK: NSCharacterSet(HBExtensions)
  // Defined in HBFoundation/Extensions/NSCharacterSet-HBExtensions.cpp; shared, made once.
  static Ref<NSCharacterSet> xmlWhitespaceCharacterSet();     // " ", tab, line feed, carriage return
  static Ref<NSCharacterSet> xmlNonWhitespaceCharacterSet();  // its inverse
  static Ref<NSCharacterSet> xmlNameStartCharacterSet();      // XML 1.0 (5th edition) NameStartChar
  static Ref<NSCharacterSet> xmlNameCharacterSet();           // XML 1.0 (5th edition) NameChar
  // URLQueryAllowedCharacterSet without "&" and "=", which split query text, and "+", which
  // query text reads as a space: what a query name or value may hold unescaped.
  static Ref<NSCharacterSet> URLQueryKeyValueAllowedCharacterSet();

protected:
  NSCharacterSet();
  std::unique_ptr<icu::UnicodeSet> set_;
  friend class NSMutableCharacterSet;
};

// A set that changes in place; one thread at a time. copy gives an immutable set.
class NSMutableCharacterSet : public NSCharacterSet {
  HB_OBJECT(NSMutableCharacterSet, NSCharacterSet)
public:
  static Ref<NSMutableCharacterSet> characterSet();  // empty
  static Ref<NSMutableCharacterSet> characterSetWithSet(const NSCharacterSet* set);

  void addCharactersInString(const QString& string);
  void removeCharactersInString(const QString& string);
  void addCharactersInRange(NSRange range);
  void removeCharactersInRange(NSRange range);
  void formUnionWithCharacterSet(const NSCharacterSet* other);         // nil adds nothing
  void formIntersectionWithCharacterSet(const NSCharacterSet* other);  // nil empties the set
  void invert();

  Id copyWithZone(void*) const override;

protected:
  NSMutableCharacterSet() = default;
};

namespace NS {

// The string without the set's characters at both ends; nil stays nil.
QString stringByTrimmingCharactersInSet(const QString& string, const NSCharacterSet* set);
// Split at every character of the set; neighbouring separators give empty pieces.
QStringList componentsSeparatedByCharactersInSet(const QString& string, const NSCharacterSet* set);
// The first (or, backwards, the last) character of the set, as a range of UTF-16 units (2 for a
// surrogate pair); {NSNotFound, 0} when there is none.
NSRange rangeOfCharacterFromSet(const QString& string, const NSCharacterSet* set, bool backwards = false);
// Every character outside the set as its UTF-8 bytes written "%XX" (upper-case hex). A lone
// surrogate cannot be written in UTF-8: the answer is nil, as for a nil string.
QString stringByAddingPercentEncodingWithAllowedCharacters(const QString& string, const NSCharacterSet* allowed);
// Every "%XX" turned back into its byte and the bytes read as UTF-8; nil when a "%" is not
// followed by two hex digits or the bytes are not UTF-8.
QString stringByRemovingPercentEncoding(const QString& string);

}  // namespace NS
