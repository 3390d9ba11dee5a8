// NSCharacterSet(HBExtensions): the shared sets for XML white space and names and for query names and values.
#include "HBFoundation/Platform/Foundation/NSCharacterSet.h"

#include "HBFoundation/Platform/Foundation/NSException.h"

namespace {

Ref<NSCharacterSet> setWithPattern(const char16_t* pattern) {
  Ref<NSCharacterSet> set = NSCharacterSet::characterSetWithPattern(QString::fromUtf16(pattern));
  HBAssert(set, "ICU refused a built-in set pattern");
  return set;
}

}  // namespace

Ref<NSCharacterSet> NSCharacterSet::xmlWhitespaceCharacterSet() {
  static const Ref<NSCharacterSet> set = characterSetWithCharactersInString(QStringLiteral(" \t\n\r"));
  return set;
}

Ref<NSCharacterSet> NSCharacterSet::xmlNonWhitespaceCharacterSet() {
  static const Ref<NSCharacterSet> set = xmlWhitespaceCharacterSet()->invertedSet();
  return set;
}

Ref<NSCharacterSet> NSCharacterSet::xmlNameStartCharacterSet() {
  // ":" escaped: "[:" would open a property name.
  static const Ref<NSCharacterSet> set = setWithPattern(
      u"[\\:_A-Za-z\\u00C0-\\u00D6\\u00D8-\\u00F6\\u00F8-\\u02FF\\u0370-\\u037D\\u037F-\\u1FFF\\u200C-\\u200D"
      u"\\u2070-\\u218F\\u2C00-\\u2FEF\\u3001-\\uD7FF\\uF900-\\uFDCF\\uFDF0-\\uFFFD\\U00010000-\\U000EFFFF]");
  return set;
}

Ref<NSCharacterSet> NSCharacterSet::xmlNameCharacterSet() {
  static const Ref<NSCharacterSet> set = [] {
    const Ref<NSMutableCharacterSet> name = NSMutableCharacterSet::characterSetWithSet(xmlNameStartCharacterSet().get());
    name->formUnionWithCharacterSet(setWithPattern(u"[\\-.0-9\\u00B7\\u0300-\\u036F\\u203F-\\u2040]").get());
    return name->copy().as<NSCharacterSet>();
  }();
  return set;
}

Ref<NSCharacterSet> NSCharacterSet::URLQueryKeyValueAllowedCharacterSet() {
  static const Ref<NSCharacterSet> set = [] {
    const Ref<NSMutableCharacterSet> allowed = NSMutableCharacterSet::characterSetWithSet(URLQueryAllowedCharacterSet().get());
    allowed->removeCharactersInString(QStringLiteral("&=+"));
    return allowed->copy().as<NSCharacterSet>();
  }();
  return set;
}
