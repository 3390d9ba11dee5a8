// NSArray(HBExtensionsStrings): joining arrays of strings.
#include "HBFoundation/Platform/Foundation/NSArray.h"

#include "HBFoundation/Platform/Foundation/NSString.h"

QString NSArray::componentsJoinedBySpace() const { return componentsJoinedByString(u" "_qs); }

QString NSArray::componentsJoinedAsKeyPath() const { return componentsJoinedByString(u"."_qs); }

QString NSArray::componentsJoined() const {
  if (count() == 0) return QString();
  // One element: that very string; QString shares its data, so nothing is copied.
  return componentsJoinedByString(u""_qs);
}
