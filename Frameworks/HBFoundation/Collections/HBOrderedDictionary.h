// HBOrderedDictionary: an immutable dictionary that remembers the order of its keys.
#pragma once

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"

#include <QString>

#include <initializer_list>
#include <utility>

class NSEnumerator;

// A full member of the platform's dictionary cluster: every operation that takes a dictionary
// takes it, and everything derived from the primitives (allValues, fast enumeration,
// begin()/end(), objectEnumerator, XML coding) sees the keys in their order. Lookup goes to the
// inner dictionary; the order lives in a separate key list that holds every key of the inner
// dictionary exactly once. Plain dictionary equality (isEqual, isEqualToDictionary) ignores the
// order; isEqualToOrderedDictionary does not. Keyed archives keep the entries, not the order.
// Immutable; copy answers the receiver; any thread.
class HBOrderedDictionary : public NSDictionary {
  HB_OBJECT(HBOrderedDictionary, NSDictionary)
public:
  // The convenience constructors build through initWithObjectsForKeysCount: a key given twice
  // ends at the position of its last occurrence, with the last value. Nil keys or values raise.
  static Ref<HBOrderedDictionary> dictionary();
  static Ref<HBOrderedDictionary> of(std::initializer_list<std::pair<Id, Id>> entries);
  // The other's entries in its enumeration order (an ordered dictionary's key order); nil: empty.
  static Ref<HBOrderedDictionary> dictionaryWithDictionary(const Ref<NSDictionary>& other);
  // Counts that differ raise NSInvalidArgumentException.
  static Ref<HBOrderedDictionary> dictionaryWithObjectsForKeys(const Ref<NSArray>& objects, const Ref<NSArray>& keys);
  // The description of either ordered class at an indent level: "{\n", per key in order the
  // level's indent plus one and "key = value;\n", then the level's indent and "}". Nested
  // collections describe themselves one level deeper.
  static QString descriptionOfOrderedDictionaryWithLocaleIndent(const NSDictionary* dictionary, const Id& locale,
                                                                uint64_t level);

  // Stores copies of both, without checking that they agree; nil stands for empty.
  Ref<HBOrderedDictionary> initWithDictionaryOrderedKeys(const Ref<NSDictionary>& dictionary,
                                                         const Ref<NSArray>& orderedKeys);
  Ref<HBOrderedDictionary> init();
  // Keys copied; see the convenience constructors.
  Ref<HBOrderedDictionary> initWithObjectsForKeysCount(const Id* objects, const Id* keys, uint64_t count);

  uint64_t count() const override;
  Id objectForKey(const Id& key) const override;
  using NSDictionary::objectForKey;
  void enumerateKeysAndObjectsUsingBlock(HB::FunctionRef<void(const Id&, const Id&, bool&)> block) const override;
  Ref<NSEnumerator> keyEnumerator() const override;
  Ref<NSEnumerator> reverseKeyEnumerator() const;
  Ref<NSArray> allKeys() const override;  // the key list itself
  Id firstKey() const;                    // nil when empty
  Id lastKey() const;
  Id firstObject() const;
  Id lastObject() const;
  Id objectAtIndex(uint64_t index) const;  // the index must be below the count (NSRangeException)
  Id objectAtIndexedSubscript(uint64_t index) const { return objectAtIndex(index); }
  // Another ordered dictionary (of either class) with the same keys in the same order and equal
  // entries.
  bool isEqualToOrderedDictionary(const Id& other) const;
  Ref<NSDictionary> implDictionary() const { return dictionary_; }
  Ref<NSArray> orderedKeys() const { return orderedKeys_; }

  uint64_t countByEnumeratingWithStateObjectsCount(NSFastEnumerationState& state, Id* buffer,
                                                   uint64_t length) const override;
  QString description() const override { return descriptionWithLocaleIndent(nullptr, 0); }
  QString descriptionWithLocaleIndent(const Id& locale, uint64_t level) const override;
  Id copyWithZone(void*) const override;
  Id mutableCopyWithZone(void*) const override;  // an HBMutableOrderedDictionary

protected:
  HBOrderedDictionary() = default;

private:
  Ref<NSDictionary> dictionary_;  // the entries; own copy, never nil after init
  Ref<NSArray> orderedKeys_;      // the keys in order; own copy, never nil after init
};
