// NSMutableDictionary: a map from keys to objects that changes in place.
#pragma once

#include "HBFoundation/Platform/Foundation/NSDictionary.h"

// setObjectForKey raises for a nil object or key, as on the platform (key-value coding's
// setValue:forKey: removes the key for nil instead). copy() gives an immutable snapshot.
class NSMutableDictionary : public NSDictionary {
  HB_OBJECT(NSMutableDictionary, NSDictionary)
public:
  static Ref<NSMutableDictionary> dictionary();
  static Ref<NSMutableDictionary> dictionaryWithDictionary(const Ref<NSDictionary>& other);

  virtual void setObjectForKey(const Id& object, const Id& key);
  virtual void removeObjectForKey(const Id& key);
  void removeObjectForKey(const QString& key) { removeObjectForKey(Id(key)); }
  void removeAllObjects();
  void addEntriesFromDictionary(const Ref<NSDictionary>& other);
  void setDictionary(const Ref<NSDictionary>& other);
  void removeObjectsForKeys(const Ref<NSArray>& keys);

  Id copyWithZone(void*) const override;

  // MARK: NSMutableDictionary(NSKeyValueCoding)
  // setObjectForKey, or removeObjectForKey for nil.
  void setValueForKey(const Id& value, const QString& key) override;

protected:
  NSMutableDictionary() = default;
};
