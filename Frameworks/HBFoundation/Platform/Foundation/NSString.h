// NSString: the boxed form of a QString, used wherever a string must be an object
// (collections, key-value coding, Id values). Signatures take QString itself.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

class HBXMLCoder;
class NSError;
class NSXMLElement;

// Immutable; equality and hash by UTF-16 units; copy answers the receiver.
class NSString : public NSObject, virtual public NSCopying, virtual public NSMutableCopying {
  HB_OBJECT(NSString, NSObject)
public:
  static Ref<NSString> stringWithString(const QString& string);  // nil for a null string
  Ref<NSString> initWithString(const QString& string);

  const QString& string() const { return string_; }
  uint64_t length() const { return uint64_t(string_.size()); }

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  QString description() const override { return string_; }
  NSComparisonResult compare(const Id& other) override;
  // The comparisons sort descriptors and predicates name by selector ("caseInsensitiveCompare:",
  // "localizedCompare:", …); each is the NS:: function of the same name.
  NSComparisonResult caseInsensitiveCompare(const QString& other) const;
  NSComparisonResult localizedCompare(const QString& other) const;
  NSComparisonResult localizedCaseInsensitiveCompare(const QString& other) const;
  NSComparisonResult localizedStandardCompare(const QString& other) const;
  Id copyWithZone(void*) const override { return Id(const_cast<NSString*>(this)); }
  Id mutableCopyWithZone(void*) const override;

  // MARK: NSString(HBExtensions)
  // Defined in HBFoundation/Extensions/NSString-HBXMLCoding.cpp. An element named `name`
  // (nil: "string") whose attribute "value" holds the text; reading needs that attribute.
  Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) const;
  Ref<NSString> initWithXMLElementCoderError(const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder,
                                             Ref<NSError>* error);

protected:
  NSString() = default;
  QString string_;
};

// A string whose contents change in place; copy gives an immutable NSString.
class NSMutableString : public NSString {
  HB_OBJECT(NSMutableString, NSString)
public:
  static Ref<NSMutableString> stringWithString(const QString& string);
  void setString(const QString& string) { string_ = string; }
  void appendString(const QString& string) { string_.append(string); }
  QString& mutableString() { return string_; }
  Id copyWithZone(void*) const override { return NSString::stringWithString(string_); }

protected:
  NSMutableString() = default;
};

namespace NS {
// The platform's numeric readings of a string: leading white space and one sign are skipped,
// reading stops at the first character that does not fit, and a text without leading digits
// gives 0. Integers past the type's range give its largest or smallest value.
int64_t longLongValue(const QString& string);
int64_t integerValue(const QString& string);
int32_t intValue(const QString& string);
double doubleValue(const QString& string);  // the decimal point is always "."
}  // namespace NS
