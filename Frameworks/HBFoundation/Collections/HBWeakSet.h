// HBWeakSet: an immutable set that holds its members weakly, keyed by their addresses.
#pragma once

#include "HBFoundation/Platform/Foundation/NSSet.h"

#include <boost/unordered_map.hpp>

#include <vector>

// Members are found by address, never by isEqual. A member that dies leaves a dead entry:
// count() still counts it until removeDeletedElements() drops it; member() answers nil for
// it (also when a new object later lives at that address). Enumeration (block and range-for)
// yields the live members only: a C++ block or loop body handed nil would crash where the
// platform's would not. Not thread-safe, no locks; the weak references themselves may empty
// on any thread, so each is loaded once and the loaded object used.
class HBWeakSet : public NSSet {
  HB_OBJECT(HBWeakSet, NSSet)
public:
  static Ref<HBWeakSet> set();
  static Ref<HBWeakSet> setWithObject(const Id& object);  // nil raises
  static Ref<HBWeakSet> of(std::initializer_list<Id> objects);
  static Ref<HBWeakSet> setWithSet(const Ref<NSSet>& set);        // nil: empty
  static Ref<HBWeakSet> setWithArray(const Ref<NSArray>& array);  // nil: empty
  // The designated initialiser (initWithObjects:count:); an object given twice is stored once.
  Ref<HBWeakSet> initWithObjects(const std::vector<Id>& objects);

  uint64_t count() const override;             // dead entries included
  Id member(const Id& object) const override;  // by address; nil for a dead entry
  // Live members in table order. Raises NSGenericException when removeDeletedElements()
  // runs during the enumeration.
  void enumerateObjectsUsingBlock(HB::FunctionRef<void(const Id&, bool&)> block) const override;
  // Drops the dead entries; true when it dropped any. Always counts as a mutation.
  bool removeDeletedElements();

  bool isEqual(const NSObject* other) const override;  // another weak set with the same entries
  uint64_t hash() const override;                      // over the addresses; cached
  Id copyWithZone(void*) const override { return Id(const_cast<HBWeakSet*>(this)); }
  Ref<HBWeakSet> copyWeak() const override { return Ref<HBWeakSet>(const_cast<HBWeakSet*>(this)); }

  // Range-for over the live members, with the same mutation check as the block form. Each
  // member is loaded when the iterator reaches it and kept alive by the loop variable.
  class const_iterator {
  public:
    const_iterator(const HBWeakSet* set, bool atEnd);
    const Id& operator*() const { return current_; }
    const_iterator& operator++();
    bool operator==(const const_iterator& other) const { return atEnd_ == other.atEnd_; }

  private:
    void loadLive();  // moves to the next live entry from position_, or to the end
    const HBWeakSet* set_;
    bool atEnd_;
    boost::unordered_map<const NSObject*, WeakRef<NSObject>>::const_iterator position_;
    Id current_;
  };
  const_iterator begin() const { return const_iterator(this, false); }
  const_iterator end() const { return const_iterator(this, true); }

protected:
  HBWeakSet() = default;

private:
  void checkNotMutatedDuringEnumeration() const;

  // Member address → weak reference to it; the address stays the key after the member dies.
  boost::unordered_map<const NSObject*, WeakRef<NSObject>> impl_;
  mutable uint64_t hash_ = 0;           // 0: not computed
  mutable uint64_t mutationCount_ = 0;  // reset by each enumeration; raised by removeDeletedElements()
};
