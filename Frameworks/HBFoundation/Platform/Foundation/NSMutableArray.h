// NSMutableArray: an ordered list of objects that changes in place.
#pragma once

#include "HBFoundation/Platform/Foundation/NSArray.h"

// Nil elements and indexes beyond the end raise, as on the platform. copy() gives an
// immutable NSArray snapshot. The virtual members are the primitives: every other operation
// goes through them and count()/objectAtIndex(), so subclasses with other storage (weak
// arrays) override those alone.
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

  // MARK: NSMutableArray(HBExtensions)
  // Stable, in place; nothing happens without descriptors.
  void sortUsingDescriptorsLocaleMapping(const Ref<NSArray>& descriptors, const Id& locale, Mapping mapping = nullptr);
  void push(const Id& object) { addObject(object); }
  Id pop();       // the removed last element; nil when empty
  Id popFirst();  // the removed first element; nil when empty
  // Keeps the elements the block passes (element, index, stop) and removes the others in one
  // step after the pass; elements after a stop are kept.
  void filter(HB::FunctionRef<bool(const Id&, uint64_t, bool&)> test);
  // Before the first element equal to `before`; appended when `before` is nil or absent.
  void insertObjectBeforeObject(const Id& object, const Id& before);
  void addObjectIfNotNil(const Id& object);

protected:
  NSMutableArray() = default;

private:
  // Replaces the whole content through the primitives.
  void replaceContentThroughPrimitives(std::vector<Id> objects);
};
