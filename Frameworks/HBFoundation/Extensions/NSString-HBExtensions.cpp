// NSString(HBExtensions): first-letter case changes.
#include "HBFoundation/Extensions/NSString-HBExtensions.h"

namespace HB {

namespace {

// Qt's toUpper/toLower of the first code point only; a one-to-many mapping ("ß" → "SS")
// is kept, as the platform's capitalisation of a substring would.
QString withFirstLetter(const QString& string, bool upper) {
  if (string.isEmpty()) return string;
  const qsizetype length = string.size() > 1 && string[0].isHighSurrogate() && string[1].isLowSurrogate() ? 2 : 1;
  const QString first = string.left(length);
  return (upper ? first.toUpper() : first.toLower()) + string.mid(length);
}

}  // namespace

QString stringWithUppercaseFirstLetter(const QString& string) { return withFirstLetter(string, true); }
QString stringWithLowercaseFirstLetter(const QString& string) { return withFirstLetter(string, false); }

}  // namespace HB
