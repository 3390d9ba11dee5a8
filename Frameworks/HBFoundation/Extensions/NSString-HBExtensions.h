// NSString(HBExtensions): the system's string operations, as free functions on QString.
#pragma once

#include <QString>

namespace HB {

// The string with its first character made upper-case (lower-case) and the rest unchanged;
// the empty string stays empty and a null string stays null. A first character outside the
// Basic Multilingual Plane (a surrogate pair) is changed as one character.
QString stringWithUppercaseFirstLetter(const QString& string);
QString stringWithLowercaseFirstLetter(const QString& string);

}  // namespace HB
