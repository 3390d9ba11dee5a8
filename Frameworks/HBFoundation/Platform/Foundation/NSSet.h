// NSSet: an immutable unordered collection of distinct objects (isEqual/hash).
#pragma once

#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <initializer_list>
#include <unordered_set>
#include <vector>

class HBWeakSet;
class HBXMLCoder;
class NSXMLElement;

class NSArray;
class NSMutableSet;
class NSPredicate;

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
  // NSSet(HBExtensions)'s log form, defined in HBFoundation/Extensions/NSSet-HBExtensions.cpp:
  // "<Class> (0x…) {\n" + each member's shortDescription joined by ",\n" + "\n}". Sets nested in
  // other collections' descriptions keep the platform layout.
  QString description() const override;
  Id copyWithZone(void*) const override;
  Id mutableCopyWithZone(void*) const override;

  // MARK: NSSet(NSKeyValueCoding)
  // A set of each member's value for the key, without the members whose value is nil; "@"
  // keys are collection operators.
  Id valueForKey(const QString& key) override;
  // Sets the value on every member.
  void setValueForKey(const Id& value, const QString& key) override;

  // MARK: NSSet(HBWeakSet)
  // A weak set with the members of the receiver; a weak set answers itself.
  virtual Ref<HBWeakSet> copyWeak() const;

  // MARK: NSSet(HBExtensions)
  // The block family over the members (in enumeration order, which no caller relies on).
  // Blocks run before the call returns; exceptions from them propagate.
  using Test = HB::FunctionRef<bool(const Id&)>;
  using Mapping = HB::FunctionRef<Id(const Id&)>;  // may answer nil
  bool all(Test test) const;  // true when empty; stops at the first false
  bool any(Test test) const;  // false when empty; stops at the first true
  Id match(Test test) const;  // a passing member, or nil
  uint64_t count_(Test test) const;
  Ref<NSMutableSet> select(Test test) const;  // nil (not an empty set) when none passes
  // Each side gets a new mutable set only when some member goes there; else nil. Outs may be nullptr.
  void partitionIntoMatchesMissesBlock(Ref<NSMutableSet>* matches, Ref<NSMutableSet>* misses, Test test) const;
  Ref<NSSet> map(Mapping mapping) const;  // the non-nil results; a copy when every result is its member
  Ref<NSSet> mapWithoutNull(Mapping mapping) const { return map(mapping); }

  // Operations that say "the receiver" answer this very object when nothing changes.
  // A set: its copy; an enumerable with no elements: the empty set; else a new set of what
  // its fast enumeration yields (nil: the empty set).
  static Ref<NSSet> setWithEnumerable(const Id& enumerable);
  // The other set when one is empty or nil (the empty set when both are nil); else a new set
  // of both.
  static Ref<NSSet> unionOfSetAndSet(const Ref<NSSet>& first, const Ref<NSSet>& second);
  Ref<NSSet> setByRemovingObject(const Id& object) const;  // the receiver when not a member
  // Walks the smaller set; the receiver when no member of the other is a member of it.
  Ref<NSSet> setByRemovingObjectsFromSet(const Ref<NSSet>& other) const;
  Ref<NSSet> setByIntersectingSet(const Ref<NSSet>& other) const;  // always a new set
  // How many members of the other are members of the receiver (0 for nil).
  uint64_t countIntersectionWithSet(const Ref<NSSet>& other) const;
  Ref<NSSet> nilIfEmpty() const;

  // MARK: NSSet(NSPredicateSupport)
  // The members the predicate holds for; a nil predicate raises NSInvalidArgumentException.
  Ref<NSSet> filteredSetUsingPredicate(const Ref<NSPredicate>& predicate) const;

  // MARK: NSSet(HBXMLCoding)
  // XML coding as arrays under the default name "set", children in enumeration order;
  // defined in HBFoundation/Extensions/NSSet-HBXMLCoding.cpp.
  Ref<NSXMLElement> XMLElementWithNameCoder(const QString& name, const Ref<HBXMLCoder>& coder) const;
  Ref<NSXMLElement> XMLElementWithNameElementsNameCoder(const QString& name, const QString& elementsName,
                                                        const Ref<HBXMLCoder>& coder) const;
  Ref<NSSet> initWithXMLElementCoderError(const Ref<NSXMLElement>& element, const Ref<HBXMLCoder>& coder,
                                          Ref<NSError>* error);
  Ref<NSSet> initWithXMLElementElementsClassCoderError(const Ref<NSXMLElement>& element, NSClass* elementsClass,
                                                       const Ref<HBXMLCoder>& coder, Ref<NSError>* error);

protected:
  NSSet() = default;
  Storage members_;
};
