// NSMutableSet: an unordered collection of distinct objects that changes in place.
#pragma once

#include "HBFoundation/Platform/Foundation/NSSet.h"

// A set that changes in place; copy() gives an immutable snapshot.
class NSMutableSet : public NSSet {
  HB_OBJECT(NSMutableSet, NSSet)
public:
  static Ref<NSMutableSet> set();
  static Ref<NSMutableSet> setWithSet(const Ref<NSSet>& set);

  virtual void addObject(const Id& object);  // nil raises; an equal member stays
  virtual void removeObject(const Id& object);
  void removeAllObjects();
  void unionSet(const Ref<NSSet>& other);
  void minusSet(const Ref<NSSet>& other);
  void intersectSet(const Ref<NSSet>& other);
  void addObjectsFromArray(const Ref<NSArray>& array);

  Id copyWithZone(void*) const override;

  // MARK: NSMutableSet(HBExtensions)
  // Defined in HBFoundation/Extensions/NSMutableSet-HBExtensions.cpp.
  void minusEnumerable(const Id& enumerable);  // every element it yields (nil: none)
  // The matches are collected during the walk and removed after it.
  void removeObjectsPassingTest(Test test);

protected:
  NSMutableSet() = default;
};
