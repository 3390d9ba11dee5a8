// NSMutableArray: an ordered list of objects that changes in place.
#pragma once

#include "HBFoundation/Platform/Foundation/NSArray.h"

// Nil elements and indexes beyond the end raise, as on the platform. copy() gives an
// immutable NSArray snapshot.
class NSMutableArray : public NSArray {
  HB_OBJECT(NSMutableArray, NSArray)
public:
  static Ref<NSMutableArray> array();
  static Ref<NSMutableArray> arrayWithCapacity(uint64_t capacity);
  static Ref<NSMutableArray> arrayWithArray(const Ref<NSArray>& array);  // nil gives an empty array

  virtual void addObject(const Id& object);
  virtual void insertObjectAtIndex(const Id& object, uint64_t index);
  virtual void removeObjectAtIndex(uint64_t index);
  virtual void replaceObjectAtIndexWithObject(uint64_t index, const Id& object);
  void removeLastObject();  // NSRangeException when empty
  void removeObject(const Id& object);            // every equal element
  void removeObjectIdenticalTo(const Id& object);  // every identical element
  void removeAllObjects();
  void addObjectsFromArray(const Ref<NSArray>& array);
  void setArray(const Ref<NSArray>& array);
  void exchangeObjectAtIndexWithObjectAtIndex(uint64_t a, uint64_t b);
  void sortUsingComparator(HB::FunctionRef<NSComparisonResult(const Id&, const Id&)> cmp);  // stable

  // MARK: NSMutableArray(NSSortDescriptorSorting)
  void sortUsingDescriptors(const Ref<NSArray>& descriptors);  // stable

  // MARK: NSMutableArray(NSPredicateSupport)
  // Keeps the elements the predicate holds for, in order; nil raises.
  void filterUsingPredicate(const Ref<NSPredicate>& predicate);

  Id copyWithZone(void*) const override;

protected:
  NSMutableArray() = default;
};
