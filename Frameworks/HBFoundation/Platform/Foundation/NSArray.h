// NSArray: an immutable ordered list of objects (never nil elements).
#pragma once

#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <vector>

class HBXMLCoder;
class NSXMLElement;

class NSMutableArray;
class NSMutableSet;
class NSSet;
class NSPredicate;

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
  // Combines the elements' hashes in order (see HB::detail::CollectionHashNesting).
  uint64_t hash() const override;
  // Defined by NSArray(HBExtensions), which replaces the platform's text (see there).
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
  // Elements are compared with isEqual ("equal") or by identity ("identical"); operations
  // returning "a copy of the receiver" return copy(), which is the receiver itself for an
  // immutable array. Blocks run before the call returns; exceptions from them propagate.
  // Everything goes through count() and objectAtIndex(), so subclasses with other storage
  // (weak arrays) work unchanged.
  using Test = HB::FunctionRef<bool(const Id&)>;
  using Mapping = HB::FunctionRef<Id(const Id&)>;  // may answer nil
  struct ClassMethods : NSObject::ClassMethods {
    // An array argument: a new array of the receiving class with its elements; any other
    // enumerable (a set, a single object, NSNull or nil for none): a new NSMutableArray.
    Ref<NSArray> arrayWithEnumerable(const Id& enumerable) const;
  };
  // A new mutable array of the generator's results for index 0 up to count - 1 (NSNull for
  // nil); a call that sets stop ends the loop and its result is dropped.
  static Ref<NSMutableArray> arrayWithCountGenerator(uint64_t count, HB::FunctionRef<Id(uint64_t, bool&)> generator);
  // Orders two objects by the descriptors (NSSortDescriptor or HBSortDescriptor): each
  // descriptor's valueForObject, a missing value after any present one in either direction,
  // compareLocale then compare of the values; values that answer neither count as the same.
  // The mapping, when given, replaces both objects first. `locale` may be nil.
  static NSComparisonResult compareObjectWithObjectUsingDescriptorsLocaleMapping(const Id& a, const Id& b,
                                                                                const Ref<NSArray>& descriptors,
                                                                                const Id& locale, Mapping mapping = nullptr);
  // Stable; a plain copy without descriptors.
  Ref<NSArray> sortedArrayUsingDescriptorsLocaleMapping(const Ref<NSArray>& descriptors, const Id& locale,
                                                       Mapping mapping = nullptr) const;

  // The block family.
  bool all(Test test) const;    // true when empty; stops at the first false
  bool any(Test test) const;    // false when empty; stops at the first true
  Id match(Test test) const;    // the first passing element in index order, or nil
  Ref<NSArray> select(Test test) const;  // a copy of the receiver when every element passes
  void partitionIntoMatchesMissesBlock(Ref<NSArray>* matches, Ref<NSArray>* misses, Test test) const;  // outs may be nullptr
  Ref<NSArray> map(Mapping mapping) const;             // NSNull for nil; a copy when every result is its element
  Ref<NSArray> mapWithoutNull(Mapping mapping) const;  // nil results left out
  Ref<NSArray> mapWithUniquing(Mapping mapping) const; // also results equal to an earlier one left out
  Ref<NSMutableSet> mapToSet(Mapping mapping) const;   // the non-nil results

  // Lexicographic by the elements' compare(); the shorter array first; descending against nil.
  NSComparisonResult compare(const Id& other) override;
  Ref<NSMutableArray> arrayFilteredWithClassName(const QString& className) const;  // empty for an unknown name
  bool containsObjects(const Id& enumerable) const;  // every element of an array, set or single object; true for none
  bool containsObjectsOfClass(const NSClass* cls) const;          // false for no class
  bool containsObjectsOfClassWithName(const QString& className) const;
  bool containsObjectIdenticalTo(const Id& object) const;
  bool containsMixedObjects() const;  // some element neither the first nor equal to it
  bool isSimilarToArrayUsingPredicate(const Ref<NSArray>& other, HB::FunctionRef<bool(const Id&, const Id&)> test) const;
  bool isEqualFuzzy(const Id& other) override;  // element-wise isEqualFuzzy; isEqual for elements without one
  bool isContentIdenticalToContentOfArray(const Ref<NSArray>& other) const;
  Id objectBehindFirstOccurrenceOfObject(const Id& object) const;  // nil when absent or last
  bool indexIsInRange(uint64_t index) const { return index < count(); }
  Ref<NSArray> subarrayFromIndex(uint64_t index) const;  // NSRangeException beyond the count
  Ref<NSArray> subarrayToIndex(uint64_t index) const;    // NSRangeException beyond the count
  Ref<NSMutableArray> reversedArray() const;
  virtual Ref<NSArray> allObjects() const;  // a copy of the receiver; weak arrays: the live elements
  Ref<NSArray> nilIfEmpty() const;
  Ref<NSSet> asSet() override;
  Ref<NSArray> arrayByRemovingObject(const Id& object) const;             // every equal element
  Ref<NSArray> arrayByRemovingObjectsInArray(const Ref<NSArray>& array) const;
  Ref<NSArray> arrayByRemovingNull() const;
  Ref<NSArray> arrayByRemovingFirstObject() const;  // NSRangeException when empty
  Ref<NSArray> arrayByRemovingLastObject() const;   // NSRangeException when empty
  // Nested arrays (and anything registering "deepMutableCopy") deep-copied, else mutableCopy,
  // else copy, else the element itself.
  Ref<NSMutableArray> deepMutableCopy() const;
  // The receiver the old list, `changed` the new one. False, outs unwritten, when both hold
  // the very same objects in the same order; else the outs (either may be nullptr) get the
  // new elements without those equal to old ones and the old without those equal to new ones.
  bool splitWithChangeArrayAddedObjectsRemovedObjects(const Ref<NSArray>& changed, Ref<NSMutableArray>* added,
                                                      Ref<NSMutableArray>* removed) const;
  // Each unordered pair of unequal elements once (pairs of equal values visited once).
  void enumerateCombinationPairsUsingBlock(HB::FunctionRef<void(const Id&, const Id&, bool&)> block) const;
  // Visits the elements one after the other: the visitor gets an element and a continuation
  // (stop, error) it must call exactly once, at any time and on any thread. The completion
  // gets (true, last error) after the last element, (false, error) when a continuation stops.
  // The visitor and the completion are kept until the visit ends; so is the receiver.
  using AsyncContinuation = std::function<void(bool stop, const Ref<NSError>& error)>;
  using AsyncVisitor = std::function<void(const Id& element, AsyncContinuation continuation)>;
  using AsyncCompletion = std::function<void(bool finished, const Ref<NSError>& error)>;
  void asynchronouslyEnumerateObjectsUsingBlockCompletionHandler(AsyncVisitor visitor, AsyncCompletion completion) const;
  void asynchronouslyVisitObjectAtIndexLastErrorUsingBlockCompletionHandler(uint64_t index, const Ref<NSError>& lastError,
                                                                           AsyncVisitor visitor,
                                                                           AsyncCompletion completion) const;
  // "<Class> (0x…) (\n" + each element's short description joined by ",\n" + "\n)".
  QString debugDescription() const override;

  // MARK: NSArray(HBExtensionsStrings)
  // For arrays of strings (other elements by their description).
  QString componentsJoinedBySpace() const;
  QString componentsJoinedAsKeyPath() const;
  QString componentsJoined() const;  // no separator; nil for an empty array

  // MARK: NSArray(NSPredicateSupport)
  // The elements the predicate holds for, in order; a nil predicate raises
  // NSInvalidArgumentException.
  Ref<NSArray> filteredArrayUsingPredicate(const Ref<NSPredicate>& predicate) const;

  // MARK: NSArray(HBXMLCoding)
  // Defined in HBFoundation/Extensions/NSArray-HBXMLCoding.cpp.
  // An element named `name` (nil: "array") with one child per element, each written under
  // its own default name, or under `elementsName` when given. An element that takes no part
  // in XML coding raises NSInvalidArgumentException.
  Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) const;
  Ref<NSXMLElement> XMLElementWithNameElementsNameCoder(const QString& name, const QString& elementsName,
                                                        const Ref<HBXMLCoder>& coder) const;
  // The child elements decoded by the coder (by element name), or made by `elementsClass`;
  // the first child that fails ends the reading with nil and that child's error.
  Ref<NSArray> initWithXMLElementCoderError(const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder,
                                            Ref<NSError>* error);
  Ref<NSArray> initWithXMLElementElementsClassCoderError(const Ref<NSXMLElement>& element, NSClass* elementsClass,
                                                         const Ref<HBXMLCoder>& coder, Ref<NSError>* error);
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
