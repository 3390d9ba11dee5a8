// HBMutableOrderedDictionary: a mutable dictionary that remembers the order of its keys.
#pragma once

#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"

#include <QString>

#include <initializer_list>
#include <utility>

class NSEnumerator;
class NSIndexSet;

// The order is that of insertion; setting a key again (even to the same value) moves it to the
// end. A full member of the platform's dictionary cluster, like HBOrderedDictionary (which it
// does not descend from): derived operations (addEntriesFromDictionary, setDictionary, key-value
// coding, allValues, fast enumeration, begin()/end()) go through the primitives below and so keep
// the order. Setting an existing key and removing a key search the key list linearly. Not
// thread-safe; changing it while enumerateKeysAndObjectsUsingBlock or fast enumeration walks it
// raises NSGenericException. copy() gives an HBOrderedDictionary snapshot.
class HBMutableOrderedDictionary : public NSMutableDictionary {
  HB_OBJECT(HBMutableOrderedDictionary, NSMutableDictionary)
public:
  static Ref<HBMutableOrderedDictionary> dictionary();
  static Ref<HBMutableOrderedDictionary> dictionaryWithCapacity(uint64_t capacity);
  // A key given twice ends at the position of its last occurrence, with the last value.
  static Ref<HBMutableOrderedDictionary> of(std::initializer_list<std::pair<Id, Id>> entries);
  // The other's entries in its enumeration order; nil: empty.
  static Ref<HBMutableOrderedDictionary> dictionaryWithDictionary(const Ref<NSDictionary>& other);

  // Takes both containers as its own storage, without copying and without checking that they
  // agree (the caller must pass agreeing containers); nil stands for a new empty one.
  Ref<HBMutableOrderedDictionary> initWithMutableDictionaryMutableOrderedKeys(const Ref<NSMutableDictionary>& dictionary,
                                                                              const Ref<NSMutableArray>& orderedKeys);
  Ref<HBMutableOrderedDictionary> init();
  Ref<HBMutableOrderedDictionary> initWithCapacity(uint64_t capacity);
  Ref<HBMutableOrderedDictionary> initWithObjectsForKeysCount(const Id* objects, const Id* keys, uint64_t count);

  uint64_t count() const override;
  Id objectForKey(const Id& key) const override;
  using NSDictionary::objectForKey;
  void enumerateKeysAndObjectsUsingBlock(HB::FunctionRef<void(const Id&, const Id&, bool&)> block) const override;
  Ref<NSEnumerator> keyEnumerator() const override;  // over a snapshot of the key list
  Ref<NSEnumerator> reverseKeyEnumerator() const;
  Ref<NSArray> allKeys() const override;  // a copy of the key list
  Id firstKey() const;                    // nil when empty
  Id lastKey() const;
  Id firstObject() const;
  Id lastObject() const;
  Id objectAtIndex(uint64_t index) const;  // the index must be below the count (NSRangeException)
  Id objectAtIndexedSubscript(uint64_t index) const { return objectAtIndex(index); }
  bool isEqualToOrderedDictionary(const Id& other) const;
  Ref<NSMutableDictionary> implDictionary() const { return dictionary_; }
  Ref<NSMutableArray> orderedKeys() const { return orderedKeys_; }

  // Drops the key's earlier place, then stores a copy of the key at the end. Nil raises.
  void setObjectForKey(const Id& object, const Id& key) override;
  // Nothing for an absent key.
  void removeObjectForKey(const Id& key) override;
  using NSMutableDictionary::removeObjectForKey;
  void removeAllObjects() override;
  void removeObjectAtIndex(uint64_t index);  // NSRangeException beyond the count
  // Every index must be below the count (NSRangeException, and nothing removed).
  void removeObjectsAtIndexes(const Ref<NSIndexSet>& indexes);

  uint64_t countByEnumeratingWithStateObjectsCount(NSFastEnumerationState& state, Id* buffer,
                                                   uint64_t length) const override;
  QString description() const override { return descriptionWithLocaleIndent(nullptr, 0); }
  QString descriptionWithLocaleIndent(const Id& locale, uint64_t level) const override;
  Id copyWithZone(void*) const override;         // an HBOrderedDictionary of copies
  Id mutableCopyWithZone(void*) const override;  // of the receiver's class

protected:
  HBMutableOrderedDictionary() = default;

private:
  // Raises when a change happened since `mutations` was read.
  void checkMutations(uint64_t mutations) const;

  Ref<NSMutableDictionary> dictionary_;  // the entries; never nil after init
  Ref<NSMutableArray> orderedKeys_;      // the keys in order; never nil after init
  uint64_t mutations_ = 0;               // counts changes made through this object
};
