// NSSelector: interned selectors (SEL) and keys (NSKey), compared by identity.
#pragma once

#include <QString>

#include <cstddef>

// One interned name. Selectors keep the platform spelling, colons included ("setTitle:");
// keys are property names ("title"). Entries live for the process.
struct NSInternedName {
  QString string;
  size_t hash;
  int colonCount;  // the arity of a selector
};

using SEL = const NSInternedName*;
using NSKey = const NSInternedName*;

SEL NSSelectorFromString(const QString& name);  // nullptr for a null or empty string
QString NSStringFromSelector(SEL selector);      // QString() for nullptr
NSKey NSKeyFromString(const QString& key);       // the same table as selectors

// Interns once per call site: HB_SEL("observeValueForKeyPath:ofObject:change:context:").
#define HB_SEL(literal)                                                       \
  ([]() -> SEL {                                                              \
    static const SEL hbInternedSelector = NSSelectorFromString(QStringLiteral(literal)); \
    return hbInternedSelector;                                                \
  }())
#define HB_KEY(literal) HB_SEL(literal)

namespace HB {

// The naming rule from a selector to a C++ member name: drop the colons and upper-case the
// first letter after each one; trailing underscores (collisions, keywords) are allowed.
consteval bool selectorMatchesMemberName(const char* selector, const char* name) {
  size_t j = 0;
  bool upper = false;
  for (size_t i = 0; selector[i]; ++i) {
    const char c = selector[i];
    if (c == ':') {
      upper = true;
      continue;
    }
    const char expected = (upper && c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    upper = false;
    if (name[j] != expected) return false;
    ++j;
  }
  while (name[j] == '_') ++j;
  return name[j] == 0;
}

// The same rule at run time: "localizedStringForKey:value:" -> "localizedStringForKeyValue".
QString memberNameForSelector(const QString& selector);

}  // namespace HB
