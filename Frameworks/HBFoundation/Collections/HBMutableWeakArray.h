// HBMutableWeakArray: a mutable array that holds its elements weakly, one slot per element.
#pragma once

#include "HBFoundation/Platform/Foundation/NSMutableArray.h"

#include <vector>

class HBWeakIndirection;

// Each slot owns one HBWeakIndirection. A slot whose element died is dead: it still counts
// in count() and reads as NSNull through objectAtIndex(), so the array operations built on
// those primitives (containment, index search, description, copies) see NSNull there.
// compact() drops dead slots; allObjects() and range-for give the live elements only. The
// same object may sit in several slots. Not thread-safe; elements may die on any thread.
class HBMutableWeakArray : public NSMutableArray {
  HB_OBJECT(HBMutableWeakArray, NSMutableArray)
public:
  static Ref<HBMutableWeakArray> array();
  static Ref<HBMutableWeakArray> arrayWithCapacity(uint64_t capacity);
  static Ref<HBMutableWeakArray> arrayWithArray(const Ref<NSArray>& array);  // nil: empty
  Ref<HBMutableWeakArray> init() { return initWithCapacity(0); }
  Ref<HBMutableWeakArray> initWithCapacity(uint64_t capacity);
  Ref<HBMutableWeakArray> initWithObjects(const std::vector<Id>& objects);  // a nil element raises

  uint64_t count() const override { return _impl.size(); }  // dead slots included
  Id objectAtIndex(uint64_t index) const override;         // NSNull for a dead slot
  void addObject(const Id& object) override;
  void insertObjectAtIndex(const Id& object, uint64_t index) override;
  void removeObjectAtIndex(uint64_t index) override;
  void replaceObjectAtIndexWithObject(uint64_t index, const Id& object) override;

  Ref<NSArray> allObjects() const override;  // the live elements, in slot order
  void compact();                            // drops the dead slots; live ones keep their order

  // Range-for over the live elements. Any mutation of the array during the loop raises
  // NSGenericException at the next step. Each element is loaded as the iterator reaches it
  // and kept alive by the loop variable.
  class const_iterator {
  public:
    const_iterator(const HBMutableWeakArray* array, bool atEnd);
    const Id& operator*() const { return current_; }
    const_iterator& operator++();
    bool operator==(const const_iterator& other) const { return atEnd_ == other.atEnd_; }

  private:
    void loadLive();  // moves to the next live slot from index_, or to the end
    const HBMutableWeakArray* array_;
    bool atEnd_;
    uint64_t index_ = 0;
    Id current_;
  };
  const_iterator begin() const { return const_iterator(this, false); }
  const_iterator end() const { return const_iterator(this, true); }

protected:
  HBMutableWeakArray() = default;

private:
  void wasMutated() { ++_mutationCount; }
  Ref<HBWeakIndirection> slotFor(const Id& object, const char* operation) const;  // checks nil

  std::vector<Ref<HBWeakIndirection>> _impl;  // one indirection per slot, in order
  mutable uint64_t _mutationCount = 0;         // reset by each range-for; raised by every mutation
};
