// NSSet: an immutable unordered collection of distinct objects (isEqual/hash).
#pragma once

#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <initializer_list>
#include <unordered_set>
#include <vector>

class NSArray;

// Immutable; copy answers the receiver. No nil members. count(), member() and
// enumerateObjectsUsingBlock() are the primitives subclasses with other storage override.
class NSSet : public NSObject, virtual public NSCopying, virtual public NSMutableCopying {
  HB_OBJECT(NSSet, NSObject)
public:
  using Storage = std::unordered_set<Id, NS::EqualHash, NS::EqualTo>;

  static Ref<NSSet> set();
  static Ref<NSSet> setWithObject(const Id& object);
  static Ref<NSSet> of(std::initializer_list<Id> objects);
  static Ref<NSSet> setWithArray(const Ref<NSArray>& array);  // nil: empty
  static Ref<NSSet> setWithSet(const Ref<NSSet>& set);        // nil: empty
  static Ref<NSSet> setWithVector(const std::vector<Id>& objects);

  virtual uint64_t count() const { return members_.size(); }
  virtual Id member(const Id& object) const;  // the equal member, or nil
  virtual void enumerateObjectsUsingBlock(HB::FunctionRef<void(const Id&, bool&)> block) const;

  bool containsObject(const Id& object) const { return bool(member(object)); }
  Id anyObject() const;
  Ref<NSArray> allObjects() const;
  bool isSubsetOfSet(const Ref<NSSet>& other) const;
  bool intersectsSet(const Ref<NSSet>& other) const;
  bool isEqualToSet(const Ref<NSSet>& other) const;
  Ref<NSSet> setByAddingObject(const Id& object) const;
  Ref<NSSet> setByAddingObjectsFromSet(const Ref<NSSet>& other) const;
  // The members of this storage; a subclass with other storage overrides it too.
  uint64_t countByEnumeratingWithStateObjectsCount(NSFastEnumerationState& state, Id* buffer,
                                                   uint64_t length) const override;

  // MARK: NSSet(HBExtensions)
  // A set is its own HBEnumerable set; membership by the set's own test.
  bool enumerable_containsObject(const Id& object) override { return containsObject(object); }
  uint64_t elementCount() override { return count(); }
  Ref<NSSet> asSet() override { return this; }

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override { return count(); }
  QString description() const override;
  Id copyWithZone(void*) const override;
  Id mutableCopyWithZone(void*) const override;

  // MARK: NSSet(NSKeyValueCoding)
  // A set of each member's value for the key (NSNull for nil); "@" keys are collection operators.
  Id valueForKey(const QString& key) override;
  // Sets the value on every member.
  void setValueForKey(const Id& value, const QString& key) override;

protected:
  NSSet() = default;
  Storage members_;
};
