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
  virtual void removeAllObjects();
  void addEntriesFromDictionary(const Ref<NSDictionary>& other);
  void setDictionary(const Ref<NSDictionary>& other);
  void removeObjectsForKeys(const Ref<NSArray>& keys);

  Id copyWithZone(void*) const override;

  // MARK: NSMutableDictionary(NSKeyValueCoding)
  // setObjectForKey, or removeObjectForKey for nil.
  void setValueForKey(const Id& value, const QString& key) override;

  // MARK: NSMutableDictionary(HBExtensions)
  // Defined in HBFoundation/Extensions/NSMutableDictionary-HBExtensions.cpp.
  // Merges a deep mutable copy of the other: a dictionary value is merged into the
  // receiver's dictionary under its key (which must then be mutable, as deep copies are),
  // stored when the receiver has none, and ignored when the receiver's value is not a
  // dictionary; any other value replaces the receiver's. Nothing for nil.
  void mergeWithDictionary(const Ref<NSDictionary>& other);
  // Removes the key's entry and answers its value; nil, and no change, when absent.
  Id popObjectForKey(const Id& key);

protected:
  NSMutableDictionary() = default;
};
