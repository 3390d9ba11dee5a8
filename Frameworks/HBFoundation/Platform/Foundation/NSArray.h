// NSArray: an immutable ordered list of objects (never nil elements).
#pragma once

#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

class NSMutableArray;

// Immutable; copy answers the receiver. Elements are compared with isEqual (containsObject,
// indexOfObject, isEqualToArray). The primitives count() and objectAtIndex() are virtual so
// that subclasses with other storage can override them; iteration goes through them.
class NSArray : public NSObject, virtual public NSCopying, virtual public NSMutableCopying {
  HB_OBJECT(NSArray, NSObject)
public:
  static Ref<NSArray> array();
  static Ref<NSArray> arrayWithObject(const Id& object);                   // nil raises
  static Ref<NSArray> of(std::initializer_list<Id> objects);               // a nil element raises
  static Ref<NSArray> arrayWithVector(std::vector<Id> objects);            // a nil element raises
  static Ref<NSArray> arrayWithArray(const Ref<NSArray>& array);           // nil gives an empty array
  Ref<NSArray> initWithVector(std::vector<Id> objects);

  virtual uint64_t count() const { return objects_.size(); }
  virtual Id objectAtIndex(uint64_t index) const;  // NSRangeException beyond the end
  Id firstObject() const { return count() ? objectAtIndex(0) : Id(); }
  Id lastObject() const { return count() ? objectAtIndex(count() - 1) : Id(); }
  Id operator[](uint64_t index) const { return objectAtIndex(index); }

  bool containsObject(const Id& object) const { return indexOfObject(object) != kNotFound; }
  uint64_t indexOfObject(const Id& object) const;             // kNotFound when absent
  uint64_t indexOfObjectIdenticalTo(const Id& object) const;  // by identity
  bool isEqualToArray(const Ref<NSArray>& other) const;
  Ref<NSArray> arrayByAddingObject(const Id& object) const;
  Ref<NSArray> arrayByAddingObjectsFromArray(const Ref<NSArray>& other) const;
  Ref<NSArray> subarrayWithRange(uint64_t location, uint64_t length) const;  // NSRangeException
  QString componentsJoinedByString(const QString& separator) const;
  // Stable; the comparator sees two elements.
  Ref<NSArray> sortedArrayUsingComparator(HB::FunctionRef<NSComparisonResult(const Id&, const Id&)> cmp) const;
  // By each element's compare().
  Ref<NSArray> sortedArrayUsingSelectorCompare() const;
  void enumerateObjectsUsingBlock(HB::FunctionRef<void(const Id&, uint64_t, bool&)> block) const;
  std::vector<Id> vector() const;
  // The elements in order, through the primitives.
  uint64_t countByEnumeratingWithStateObjectsCount(NSFastEnumerationState& state, Id* buffer,
                                                   uint64_t length) const override;

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override { return count(); }
  QString description() const override;
  Id copyWithZone(void*) const override;
  Id mutableCopyWithZone(void*) const override;

  static constexpr uint64_t kNotFound = uint64_t(INT64_MAX);

  // MARK: NSArray(NSKeyValueCoding)
  // An array of each element's value for the key (NSNull for nil). A key starting with "@"
  // is a collection operator: valueForKey("@count").
  Id valueForKey(const QString& key) override;
  // Sets the value on every element.
  void setValueForKey(const Id& value, const QString& key) override;

  // MARK: NSArray(NSSortDescriptorSorting)
  // Stable; the descriptors (NSSortDescriptor) in order of precedence; nil or empty keeps the order.
  Ref<NSArray> sortedArrayUsingDescriptors(const Ref<NSArray>& descriptors) const;

  // MARK: NSArray(HBExtensions)
  uint64_t elementCount() override { return count(); }

  // Range-for over the elements; an index walk through the primitives.
  class const_iterator {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Id;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = Id;
    const_iterator(const NSArray* a, uint64_t i) : a_(a), i_(i) {}
    Id operator*() const { return a_->objectAtIndex(i_); }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const const_iterator& o) const { return i_ == o.i_; }

  private:
    const NSArray* a_;
    uint64_t i_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, count()}; }

protected:
  NSArray() = default;
  std::vector<Id> objects_;
};

namespace NS {
// Nil-safe: 0 for nil, the element count of arrays, sets and dictionaries, 1 otherwise.
uint64_t count(const Id& object);
}  // namespace NS
