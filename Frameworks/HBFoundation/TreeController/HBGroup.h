// HBGroup: the represented object of a group row: a tier group, a hierarchy group or the root
// group, whose properties read as the cumulated values of its members.
#pragma once

#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/ValueTypes/HBValueTypeContext.h"

#include <QString>

#include <cstdint>

class HBDynamicDependency;
class HBGroupingTier;
class HBManagedObjectContext;
class HBValueType;
class NSArray;
class NSClass;
class NSError;
class NSMutableDictionary;
class NSProtocol;
class NSSet;

// Reasons why an object cannot be moved into a group (canAdjustValueOfObjectReason).
enum HBGroupAdjustmentReason : uint64_t {
  HBGroupAdjustmentReasonNotEditable = 1,    // the grouped property of the object cannot change
  HBGroupAdjustmentReasonAlreadyInGroup = 2,  // the object's value already lies in the group
  HBGroupAdjustmentReasonWrongClass = 4,      // not of the grouping's object class (alone)
};

// A group stands for one value or interval of a grouping tier (tier group: `groupingTier`,
// start and end value), for an object of the kept hierarchy below the last tier (hierarchy
// group: `hierarchyObject`), or holds the top-level groups (root group: the hierarchy object is
// the last tier's value-type context). Its members (`groupChildren`) are grouped objects,
// subgroups or both.
//
// Reading a property of a group (KVC, or a forwarded getter) gives it cumulated over the
// direct members by the property's value type: sum, minimum, maximum, or otherwise the
// hierarchy object's own value. With a managed object context, each key path's cumulated value
// is cached under an observer dependency that records every property read while computing it
// and drops the value when one of them changes; without a context nothing is cached. Changing
// the members, start or end value drops every cached value. Observers are disposed when the
// group goes away. Belongs to the thread of its tree controller (the context's queue).
class HBGroup : public NSObject, virtual public HBValueTypeContexting {
  HB_OBJECT(HBGroup, NSObject)
public:
  // Whether any of the groups (an array of groups) has the object as a direct member.
  static bool doGroupsContainObject(const Ref<NSArray>& groups, const Id& object);
  // YES when at least one group could take the object (reason 0) and no group refuses it as
  // not editable (reason exactly 1); groups already holding it or of another class do not
  // block. On NO, `reasons` receives each group's reason as a number, in group order. An empty
  // list answers NO with empty reasons.
  static bool canAdjustValuesOfObjectToGroupsReasons(const Id& object, const Ref<NSArray>& groups,
                                                     Ref<NSArray>* reasons);
  // Moves the object into each group in order; stops with NO (and the error) at the first failure.
  static bool adjustValuesOfObjectToGroupsError(const Id& object, const Ref<NSArray>& groups, Ref<NSError>* error);

  // A tier group; members, start and end value are set afterwards. context may be nil.
  Ref<HBGroup> initWithGroupingTierManagedObjectContext(const Ref<HBGroupingTier>& groupingTier,
                                                        const Ref<HBManagedObjectContext>& managedObjectContext);
  // A hierarchy group (the object it stands for) or the root group (the last tier's context).
  Ref<HBGroup> initWithHierarchyObjectManagedObjectContext(const Id& hierarchyObject,
                                                           const Ref<HBManagedObjectContext>& managedObjectContext);

  // MARK: Data
  const Ref<HBGroupingTier>& groupingTier() const { return groupingTier_; }
  void setGroupingTier(const Ref<HBGroupingTier>& groupingTier);  // only stores
  const Id& hierarchyObject() const { return hierarchyObject_; }
  const Ref<HBManagedObjectContext>& managedObjectContext() const { return managedObjectContext_; }
  // Interval tier: the lower bound of the interval (in the tier's order, its start); value tier:
  // the value; nil for the group without a value.
  const Id& groupStartValue() const { return groupStartValue_; }
  void setGroupStartValue(const Id& value);  // fires the observers unless equal
  // Interval tier: the other bound (exclusive); value tier: nil.
  const Id& groupEndValue() const { return groupEndValue_; }
  void setGroupEndValue(const Id& value);  // fires the observers unless equal
  // The members in tree order; never nil once set (nil is kept as an empty array).
  const Ref<NSArray>& groupChildren() const { return groupChildren_; }
  // Nothing for an identical or equal array; else keeps a copy, forgets the first leaf and
  // drops every cached cumulated value.
  void setGroupChildren(const Ref<NSArray>& groupChildren);
  // The first member that is not a group, depth first; cached until the members change. Nil
  // when there is none (no members, or only empty groups).
  Id firstLeaf();

  Id groupStartValueInUnitOfTierStartValue();  // nil for nil, and without a tier
  Id groupEndValueInUnitOfTierStartValue();
  // The class of the grouped objects: the tier's grouping's object class; without a tier (or
  // a tier that lost its grouping) the class of the first leaf; nullptr when neither is known.
  NSClass* groupChildrenClass();
  // The value types of groupStartValue and groupEndValue: the tier's value type.
  Ref<HBValueType> groupStartValueValueType();
  Ref<HBValueType> groupEndValueValueType();
  // The tier's context; nil without a tier.
  ProtoRef<HBValueTypeContext> valueTypeContext() override;

  // MARK: Key-value coding
  // "groupStartValue", "groupEndValue", "groupStartValueInUnitOfTierStartValue",
  // "groupEndValueInUnitOfTierStartValue" and "groupingTier": read as ordinary properties.
  // Subclasses add their own keys to the base's set.
  virtual Ref<NSSet> nonCumulatingPropertyKeys();
  // A non-cumulating key is read as a property; every other key is cumulated.
  Id valueForKey(const QString& key) override;
  // A path whose first segment is non-cumulating is read as an ordinary path ("groupingTier.title"
  // is the tier's title); every other path is cumulated as a whole.
  Id valueForKeyPath(const QString& keyPath) override;
  Id valueForUndefinedKey(const QString& key) override;

  // MARK: Cumulation
  // The cached value, computed by uncachedCumulatedValueForKeyPath when not cached.
  Id cumulatedValueForKeyPath(const QString& keyPath);
  // Nil without members or when the first leaf does not support the key path; else by the
  // cumulation mode of the group's value type for the key path: sum, minimum, maximum, and
  // for any other mode the hierarchy object's value (nil when it has none or no such key).
  virtual Id uncachedCumulatedValueForKeyPath(const QString& keyPath);
  // Over the direct members (a member group gives its own cumulated value). Nil when a member's
  // value type for the key path is of another class than the first member's, or when no member
  // has a value. The first of equal values wins; a sum is converted to the unit of the largest
  // member value.
  Id minValueForKeyPath(const QString& keyPath);
  Id maxValueForKeyPath(const QString& keyPath);
  Id sumValueForKeyPath(const QString& keyPath);

  // For a non-cumulating first segment the ordinary lookup; otherwise the first member's value
  // type for the key (path); without members the grouping's object class's class-level
  // valueTypeForKey, asked with the whole key path as one key.
  Ref<HBValueType> valueTypeForKey(const QString& key) override;
  Ref<HBValueType> valueTypeForKeyPath(const QString& keyPath);  // hides NSObject's: see above
  // 0 (not editable) for every key; the description is not set.
  uint64_t presentationModeForKeyDescription(const QString& key, Id* description) override;
  virtual uint64_t presentationModeForKeyPathDescription(const QString& keyPath, Id* description);

  // MARK: Derived-value caching
  // Without a context the block runs each time; with one, the key path's cached value (nil
  // cached as NSNull) or the block's answer, computed under the key path's observer dependency
  // and cached.
  Id calculateDerivedValueForKeyPathUsingBlock(const QString& keyPath, HB::FunctionRef<Id()> block);
  // Runs the block as an observer access of the context, under the key path's dependency: a
  // change of anything the block reads calls flushDerivedValuesForObserver. Without a context
  // the block just runs.
  void performAccessForDerivedValueWithKeyPathUsingBlock(const QString& keyPath, HB::FunctionRef<void()> block);
  // Drops the cached value of the dependency's key path (its represented object) and fires the
  // dependencies of the accesses that read it (a parent group, a view).
  void flushDerivedValuesForObserver(const Id& dependency);
  // Drops every cached value; fire the observers' dependencies.
  void fireDerivedValueObservers();
  void disposeDerivedValueObservers();

  // MARK: Membership and moving objects into the group
  // Interval tier: the value's interval start is the group's start value; else the tier
  // compares the value and the start value as the same. False without a tier.
  bool containsValue(const Id& value);
  bool doesContainObject(const Id& object);  // a direct member
  // The value an object gets when moved into the group: the start value in the unit of the
  // tier's start value.
  Id adjustmentValue();
  // The adjustment value formatted by its value type's formatter for the group's context;
  // QString() without a value type or formatter.
  QString adjustmentValueString();
  // YES exactly when the reason (HBGroupAdjustmentReason bits, written when given) is 0.
  bool canAdjustValueOfObjectReason(const Id& object, uint64_t* reason);
  // Refused (NO, the presentation-mode description as error) when the object's grouped
  // property is not editable; YES at once when its value already lies in the group; else the
  // adjustment value is validated (and may be replaced) and set through the tier's key path.
  virtual bool adjustValueOfObjectError(const Id& object, Ref<NSError>* error);

  // MARK: Equality
  // Same hierarchy object (identity), identical or equal tiers, start and end values.
  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  // Same hierarchy object, identical or fuzzily equal tiers, and start and end values the tier
  // compares as the same (without a tier: identical or equal).
  bool isEqualFuzzyToGroup(const Ref<HBGroup>& other);
  bool isEqualFuzzy(const Id& other) override;
  // The first member group to which `group` is fuzzily equal; the first member that is not a
  // group ends the search with nil.
  Ref<HBGroup> findSimilarChildGroup(const Ref<HBGroup>& group);

  // MARK: Forwarding to the members
  // Whether the class conforms, or the first leaf does.
  bool conformsToProtocol(const NSProtocol* protocol);
  QString debugTitle();
  QString description() const override;

protected:
  HBGroup();  // out of line: the fields hold forward-declared classes
  ~HBGroup() override;
  void dealloc() override;
  // The class's own entries; else, for a selector without arguments that the first leaf
  // answers, an entry that returns the selector name's cumulated value. Getters are answered
  // as objects (the cumulated value), whatever the leaf's method returns.
  const NSMethodEntry* methodEntryForSelector(SEL selector) const override;

private:
  // A member's value type for the key path (a member group answers its own way).
  static Ref<HBValueType> valueTypeOfMemberForKeyPath(const Id& member, const QString& keyPath);
  // A member's value for the key path (a member group gives its cumulated value).
  static Id valueOfMemberForKeyPath(const Id& member, const QString& keyPath);
  // The three cumulations over the direct members; mode 1 sum, 2 minimum, 3 maximum.
  Id cumulateValuesForKeyPathMode(const QString& keyPath, int32_t mode);
  bool isNonCumulatingKey(const QString& key);
  NSClass* groupingObjectClass() const;
  // Keeps the observer dependencies of the accesses now running as readers of the key path.
  void recordCurrentReadersOfKeyPath(const QString& keyPath);

  Ref<HBGroupingTier> groupingTier_;
  Id hierarchyObject_;
  Ref<HBManagedObjectContext> managedObjectContext_;
  Id groupStartValue_;
  Id groupEndValue_;
  Ref<NSArray> groupChildren_;
  Id _firstLeaf;
  bool firstLeafKnown_ = false;  // _firstLeaf is valid (it may be a valid nil)
  Ref<NSMutableDictionary> _derivedValueByKeyPath;          // key path → value, NSNull for nil
  Ref<NSMutableDictionary> _derivedValueObserverByKeyPath;  // key path → HBObserverDependency
  Ref<NSMutableDictionary> _readersByKeyPath;  // key path → dependencies of accesses that read the value
};
