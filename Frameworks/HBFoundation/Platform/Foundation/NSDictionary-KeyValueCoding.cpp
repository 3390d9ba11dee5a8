// NSDictionary(NSKeyValueCoding), NSMutableDictionary(NSKeyValueCoding): keys as entries.
#include "HBFoundation/Platform/Foundation/NSDictionary.h"

#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"

Id NSDictionary::valueForKey(const QString& key) {
  if (key.startsWith(u'@')) return NSObject::valueForKey(key.mid(1));
  return objectForKey(key);
}

void NSMutableDictionary::setValueForKey(const Id& value, const QString& key) {
  if (key.isNull()) return setValueForUndefinedKey(value, key);
  if (value) {
    setObjectForKey(value, Id(key));
  } else {
    removeObjectForKey(key);
  }
}
