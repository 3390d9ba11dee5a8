// HBGroup: cumulation by the members' value types (over plain objects and managed objects),
// caching and its invalidation, first leaves, forwarding, and moving objects into groups.
#include "HBFoundation/TreeController/HBGroup.h"

#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBManagedObjectContext.h"
#include "HBFoundation/CoreData/Tests/HBManagedObjectFixture.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSKeyValueCoding.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TreeController/HBGrouping.h"
#include "HBFoundation/TreeController/HBGroupingTier.h"
#include "HBFoundation/TreeController/Tests/GroupingTestSupport.h"
#include "HBFoundation/ValueTypes/HBIntegerValueType.h"
#include "HBFoundation/ValueTypes/HBStringValueType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

using namespace GroupingTesting;

namespace GroupTesting {

// The value types of the items' keys: "work" sums, "earliest" takes the minimum, "latest" the
// maximum, "span" sums spans, "name" is not cumulated.
Ref<HBValueType> sumType() {
  static const Ref<HBValueType>* type = new Ref<HBValueType>(numberType(HBValueCumulationModeSum));
  return *type;
}
Ref<HBValueType> spanType() {
  static const Ref<HBValueType>* type =
      new Ref<HBValueType>(UnitValueType::withCumulationMode(HBValueCumulationModeSum));
  return *type;
}

// A plain object with key-value coding; "work" also answers as a method, so groups forward it.
class Item : public NSObject {
  HB_OBJECT(Item, NSObject)
public:
  struct ClassMethods : NSObject::ClassMethods {
    Ref<HBValueType> workValueType() { return sumType(); }
    Ref<HBValueType> earliestValueType() {
      static const Ref<HBValueType>* type = new Ref<HBValueType>(numberType(HBValueCumulationModeMinimum));
      return *type;
    }
    Ref<HBValueType> latestValueType() {
      static const Ref<HBValueType>* type = new Ref<HBValueType>(numberType(HBValueCumulationModeMaximum));
      return *type;
    }
    Ref<HBValueType> spanValueType() { return spanType(); }
    Ref<HBValueType> nameValueType() { return meta<HBStringValueType>().valueType(); }
  };
  static Ref<Item> with(const Id& work, const QString& name = QString()) {
    const Ref<Item> item = alloc();
    item->setWork(work);
    item->setName(name);
    return item;
  }
  HB_PROPERTY(Id, "work", work, setWork)
  HB_PROPERTY(Id, "earliest", earliest, setEarliest)
  HB_PROPERTY(Id, "latest", latest, setLatest)
  HB_PROPERTY(Id, "span", span, setSpan)
  HB_PROPERTY(QString, "name", name, setName)
  // Negative work is refused; fractions are rounded down.
  bool validateWorkError(Id& value, Ref<NSError>* error) {
    const Ref<NSNumber> number = value.as<NSNumber>();
    if (number && number->doubleValue() < 0) {
      if (error) *error = NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, NSKeyValueValidationError, nullptr);
      return false;
    }
    if (number) value = NSNumber::numberWithDouble(std::floor(number->doubleValue()));
    return true;
  }

protected:
  Item() = default;
};

// Like an item, but its work is counted in whole numbers: another value-type class.
class CountedItem : public Item {
  HB_OBJECT(CountedItem, Item)
public:
  struct ClassMethods : Item::ClassMethods {
    Ref<HBValueType> workValueType() { return meta<HBIntegerValueType>().valueType(); }
  };

protected:
  CountedItem() = default;
};

// Counts the computations of cumulated values.
class CountingGroup : public HBGroup {
  HB_OBJECT(CountingGroup, HBGroup)
public:
  Id uncachedCumulatedValueForKeyPath(const QString& keyPath) override {
    ++computations;
    return super::uncachedCumulatedValueForKeyPath(keyPath);
  }
  int computations = 0;

protected:
  CountingGroup() = default;
};

// A task of the managed object model: persistent "work", summed.
class Task : public HBManagedObject {
  HB_OBJECT(Task, HBManagedObject)
public:
  struct ClassMethods : HBManagedObject::ClassMethods {
    Ref<HBValueType> workValueType() { return sumType(); }
  };

protected:
  Task() = default;
};

}  // namespace GroupTesting

using namespace GroupTesting;

HB_IMPLEMENT_CLASS_NAMED(GroupTesting::Item, NSObject, "GroupTestingItem") {
  HB_CLASS_METHOD(b, "workValueType", Item, workValueType);
  HB_CLASS_METHOD(b, "earliestValueType", Item, earliestValueType);
  HB_CLASS_METHOD(b, "latestValueType", Item, latestValueType);
  HB_CLASS_METHOD(b, "spanValueType", Item, spanValueType);
  HB_CLASS_METHOD(b, "nameValueType", Item, nameValueType);
  HB_METHOD(b, "work", Item, work);
  b.property("work", &Item::work, &Item::setWork);
  b.property("earliest", &Item::earliest, &Item::setEarliest);
  b.property("latest", &Item::latest, &Item::setLatest);
  b.property("span", &Item::span, &Item::setSpan);
  b.property("name", &Item::name, &Item::setName);
  HB_VALIDATOR(b, "validateWork:error:", Item, validateWorkError);
}
HB_IMPLEMENT_CLASS_NAMED(GroupTesting::CountedItem, GroupTesting::Item, "GroupTestingCountedItem") {
  HB_CLASS_METHOD(b, "workValueType", CountedItem, workValueType);
}
HB_IMPLEMENT_CLASS_NAMED(GroupTesting::CountingGroup, HBGroup, "GroupTestingCountingGroup") {}
HB_IMPLEMENT_CLASS_NAMED(GroupTesting::Task, HBManagedObject, "GroupTestingTask") {
  HB_CLASS_METHOD(b, "workValueType", Task, workValueType);
}

namespace {

Ref<HBGroupingTier> workTier(const Id& start = nullptr, const Id& interval = nullptr, bool readOnly = false,
                             NSClass* objectClass = Item::classObject()) {
  const Ref<HBGroupingTier> tier = HBGroupingTier::alloc()
      ->initWithKeyPathReadOnlyTitleOrderNilOrderModeStartValueIntervalValueTypeIntervalValueTypeValueTypeContextObjectResolver(
          u"work"_qs, readOnly, u"Work"_qs, 0, 1, interval ? HBGroupingTierModeInterval : HBGroupingTierModeEachValue,
          start, interval, sumType(), sumType(), nullptr, nullptr);
  // The grouping is kept by the caller's groups' tiers only weakly; keep it for the process.
  static std::vector<Ref<HBGrouping>>* groupings = new std::vector<Ref<HBGrouping>>();
  groupings->push_back(HBGrouping::alloc()->initWithTiersFilterPredicateMaintainsHierarchyObjectClass(
      NSArray::of({tier}), nullptr, false, objectClass));
  return tier;
}

template <class G = HBGroup>
Ref<G> tierGroup(const std::vector<Id>& members, const Ref<HBGroupingTier>& tier = workTier(),
                 const Ref<HBManagedObjectContext>& context = nullptr) {
  const Ref<G> group = G::alloc()->initWithGroupingTierManagedObjectContext(tier, context).template as<G>();
  group->setGroupChildren(NSArray::arrayWithVector(members));
  return group;
}

Ref<HBGroup> hierarchyGroup(const Id& object, const std::vector<Id>& members) {
  const Ref<HBGroup> group = HBGroup::alloc()->initWithHierarchyObjectManagedObjectContext(object, nullptr);
  group->setGroupChildren(NSArray::arrayWithVector(members));
  return group;
}

Ref<Item> item(double work) { return Item::with(number(work)); }

TEST(HBGroup, CumulatesEachKeyByItsValueTypesMode) {
  const Ref<Item> a = item(2), b = item(5), c = item(3), empty = Item::with(nullptr);
  for (const auto& [member, earliest, latest] : {std::tuple{a, 4.0, 1.0}, {b, 2.0, 9.0}, {c, 7.0, 9.5}}) {
    member->setEarliest(number(earliest));
    member->setLatest(number(latest));
  }
  const Ref<HBGroup> group = tierGroup({a, b, empty, c});
  struct Row {
    const char* keyPath;
    Id expected;
  };
  const Row rows[] = {
      {"work", number(10)},  // a member without a value is skipped
      {"earliest", number(2)},
      {"latest", number(9.5)},
      {"name", nullptr},  // not cumulated: a tier group has no value of its own
      {"noSuchKey", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.keyPath);
    EXPECT_TRUE(NS::isEqual(group->valueForKey(QString::fromUtf8(row.keyPath)), row.expected))
        << NS::description(group->valueForKey(QString::fromUtf8(row.keyPath))).toStdString();
  }
  EXPECT_TRUE(NS::isEqual(group->minValueForKeyPath(u"work"_qs), number(2)));
  EXPECT_TRUE(NS::isEqual(group->maxValueForKeyPath(u"work"_qs), number(5)));
}

TEST(HBGroup, CumulationRecursesThroughSubgroupsAndHierarchyGroupsShowTheirObject) {
  const Ref<Item> parent = Item::with(number(100), u"Parent"_qs);
  const Ref<HBGroup> below = hierarchyGroup(parent, {item(1), item(2)});
  const Ref<HBGroup> top = tierGroup({below, tierGroup({item(4)})});
  EXPECT_TRUE(NS::isEqual(top->valueForKey(u"work"_qs), number(7)));
  EXPECT_TRUE(NS::isEqual(below->valueForKey(u"work"_qs), number(3)));  // cumulated, not the parent's
  EXPECT_TRUE(NS::isEqual(below->valueForKey(u"name"_qs), text("Parent")));
  EXPECT_FALSE(top->valueForKey(u"name"_qs));
}

TEST(HBGroup, ASumIsShownInTheUnitOfTheLargestMember) {
  const Ref<Item> a = item(0), b = item(0), c = item(0);
  a->setSpan(text("90m"));
  b->setSpan(text("2h"));
  c->setSpan(text("30m"));
  EXPECT_TRUE(NS::isEqual(tierGroup({a, b, c})->valueForKey(u"span"_qs), text("4h")));
  EXPECT_TRUE(NS::isEqual(tierGroup({a, c})->valueForKey(u"span"_qs), text("120m")));
}

TEST(HBGroup, NoValueWithoutMembersOrWithMixedValueTypeClasses) {
  const Ref<HBGroup> empty = tierGroup({});
  EXPECT_FALSE(empty->valueForKey(u"work"_qs));
  EXPECT_FALSE(empty->firstLeaf());
  // Without members the grouping's object class names the value type.
  EXPECT_EQ(empty->valueTypeForKeyPath(u"work"_qs), sumType());
  const Ref<Item> counted = CountedItem::alloc();
  counted->setWork(number(3));
  EXPECT_FALSE(tierGroup({item(2), counted})->valueForKey(u"work"_qs));
}

TEST(HBGroup, NonCumulatingKeysReadAsProperties) {
  const Ref<HBGroupingTier> tier = workTier(number(0), number(10));
  const Ref<HBGroup> group = tierGroup({item(12)}, tier);
  group->setGroupStartValue(number(10));
  group->setGroupEndValue(number(20));
  EXPECT_TRUE(NS::isEqual(group->valueForKeyPath(u"groupingTier.title"_qs), text("Work")));
  EXPECT_TRUE(NS::isEqual(group->valueForKey(u"groupStartValue"_qs), number(10)));
  EXPECT_TRUE(NS::isEqual(group->valueForKey(u"groupEndValueInUnitOfTierStartValue"_qs), number(20)));
  EXPECT_EQ(group->valueForKey(u"groupingTier"_qs), Id(tier));
  EXPECT_EQ(group->groupChildrenClass(), Item::classObject());
  EXPECT_EQ(group->groupStartValueValueType(), sumType());
}

TEST(HBGroup, FirstLeafIsFoundDepthFirstPastEmptyGroups) {
  const Ref<Item> first = item(1), second = item(2);
  const Ref<HBGroup> group = tierGroup({tierGroup({}), tierGroup({tierGroup({}), first}), second});
  EXPECT_EQ(group->firstLeaf(), Id(first));
  EXPECT_FALSE(tierGroup({tierGroup({}), tierGroup({tierGroup({})})})->firstLeaf());
  // Hierarchy groups without tier name the class of their leaf.
  EXPECT_EQ(hierarchyGroup(item(0), {first})->groupChildrenClass(), Item::classObject());
  group->setGroupChildren(NSArray::of({second}));
  EXPECT_EQ(group->firstLeaf(), Id(second));
}

TEST(HBGroup, GettersOfTheLeavesAreForwardedAsCumulatedValues) {
  const Ref<HBGroup> group = tierGroup({item(2), item(3)});
  EXPECT_TRUE(group->respondsToSelector(HB_SEL("work")));
  EXPECT_TRUE(NS::isEqual(group->perform(HB_SEL("work")), number(5)));
  EXPECT_FALSE(group->respondsToSelector(HB_SEL("setWork:")));  // only getters
  EXPECT_FALSE(group->respondsToSelector(HB_SEL("noSuchGetter")));
  EXPECT_FALSE(tierGroup({})->respondsToSelector(HB_SEL("work")));
  EXPECT_TRUE(group->respondsToSelector(HB_SEL("debugTitle")));
}

TEST(HBGroup, WithoutAContextNothingIsCached) {
  const Ref<Item> a = item(2);
  const Ref<CountingGroup> group = tierGroup<CountingGroup>({a, item(3)});
  EXPECT_TRUE(NS::isEqual(group->valueForKey(u"work"_qs), number(5)));
  a->setWork(number(4));
  EXPECT_TRUE(NS::isEqual(group->valueForKey(u"work"_qs), number(7)));
  EXPECT_EQ(group->computations, 2);
}

// MARK: Caching with a managed object context

objectgraph::ModelBuilder& describeTasks(objectgraph::ModelBuilder& b) {
  b.entity(u"GroupTestingTask"_qs).className(u"GroupTestingTask"_qs);
  b.attribute(u"work"_qs, NSDoubleAttributeType);
  b.attribute(u"name"_qs, NSStringAttributeType);
  return b;
}

class HBGroupCaching : public ::testing::Test {
protected:
  void SetUp() override {
    HBManagedObjectTesting::Stack& shared = HBManagedObjectTesting::sharedStack<describeTasks>();
    stack = std::make_unique<HBManagedObjectTesting::StackView>(shared, shared.newContext());
  }
  void TearDown() override { stack->context->dispose(); }
  Ref<Task> task(double work) {
    const Ref<Task> made = stack->insert<Task>(u"GroupTestingTask"_qs);
    made->setValueForKey(number(work), u"work"_qs);
    return made;
  }
  std::unique_ptr<HBManagedObjectTesting::StackView> stack;
};

TEST_F(HBGroupCaching, CachedPerKeyPathUntilAMemberValueChanges) {
  const Ref<Task> a = task(2), b = task(3);
  const Ref<CountingGroup> group = tierGroup<CountingGroup>({a, b}, workTier(), stack->context);
  EXPECT_TRUE(NS::isEqual(group->valueForKey(u"work"_qs), number(5)));
  EXPECT_TRUE(NS::isEqual(group->valueForKey(u"work"_qs), number(5)));
  EXPECT_FALSE(group->valueForKey(u"name"_qs));  // a cached nil is still a cached value
  EXPECT_FALSE(group->valueForKey(u"name"_qs));
  EXPECT_EQ(group->computations, 2);

  b->setValueForKey(number(10), u"work"_qs);
  EXPECT_TRUE(NS::isEqual(group->valueForKey(u"work"_qs), number(12)));
  EXPECT_EQ(group->computations, 3);  // only the changed key path was computed again
  EXPECT_FALSE(group->valueForKey(u"name"_qs));
  EXPECT_EQ(group->computations, 3);
}

TEST_F(HBGroupCaching, ANestedGroupsChangeReachesItsParent) {
  const Ref<Task> a = task(2);
  const Ref<HBGroup> inner = tierGroup({a}, workTier(), stack->context);
  const Ref<HBGroup> outer = tierGroup({inner, task(1)}, workTier(), stack->context);
  // The inner value is cached first, so the outer computation reads no task property of it.
  EXPECT_TRUE(NS::isEqual(inner->valueForKey(u"work"_qs), number(2)));
  EXPECT_TRUE(NS::isEqual(outer->valueForKey(u"work"_qs), number(3)));
  a->setValueForKey(number(5), u"work"_qs);
  EXPECT_TRUE(NS::isEqual(outer->valueForKey(u"work"_qs), number(6)));
  a->setValueForKey(number(7), u"work"_qs);  // the readers registered again
  EXPECT_TRUE(NS::isEqual(outer->valueForKey(u"work"_qs), number(8)));
}

TEST_F(HBGroupCaching, SettingMembersOrValuesDropsTheCacheOnlyWhenTheyDiffer) {
  const Ref<Task> a = task(2), b = task(3);
  const Ref<CountingGroup> group = tierGroup<CountingGroup>({a, b}, workTier(), stack->context);
  group->setGroupStartValue(number(2));
  group->valueForKey(u"work"_qs);
  group->setGroupChildren(NSArray::of({a, b}));  // an equal array
  group->setGroupStartValue(number(2));          // an equal value
  group->valueForKey(u"work"_qs);
  EXPECT_EQ(group->computations, 1);
  group->setGroupEndValue(number(3));
  group->valueForKey(u"work"_qs);
  EXPECT_EQ(group->computations, 2);
  group->setGroupChildren(NSArray::of({a}));
  EXPECT_TRUE(NS::isEqual(group->valueForKey(u"work"_qs), number(2)));
  EXPECT_EQ(group->computations, 3);
}

// MARK: Membership and moving objects into groups

TEST(HBGroup, MembershipOfValueAndIntervalGroups) {
  const Ref<HBGroup> valueGroup = tierGroup({}, workTier());
  valueGroup->setGroupStartValue(number(7));
  EXPECT_TRUE(valueGroup->containsValue(number(7)));
  EXPECT_FALSE(valueGroup->containsValue(number(7.5)));
  const Ref<HBGroup> intervalGroup = tierGroup({}, workTier(number(0), number(10)));
  intervalGroup->setGroupStartValue(number(20));
  EXPECT_TRUE(intervalGroup->containsValue(number(29.5)));
  EXPECT_FALSE(intervalGroup->containsValue(number(30)));
  EXPECT_FALSE(intervalGroup->containsValue(nullptr));
  const Ref<Item> member = item(1);
  EXPECT_TRUE(HBGroup::doGroupsContainObject(NSArray::of({valueGroup, tierGroup({member})}), member));
  EXPECT_FALSE(HBGroup::doGroupsContainObject(NSArray::of({valueGroup}), member));
}

TEST(HBGroup, MovingAnObjectSetsItsGroupedValue) {
  const Ref<HBGroup> intervalGroup = tierGroup({}, workTier(number(0), number(10)));
  intervalGroup->setGroupStartValue(number(20));
  const Ref<Item> moved = item(3);
  Ref<NSError> error;
  EXPECT_TRUE(intervalGroup->adjustValueOfObjectError(moved, &error));
  EXPECT_TRUE(NS::isEqual(moved->work(), number(20)));
  moved->setWork(number(25));  // already in the interval: nothing changes
  EXPECT_TRUE(intervalGroup->adjustValueOfObjectError(moved, &error));
  EXPECT_TRUE(NS::isEqual(moved->work(), number(25)));

  // Validation may replace the value, or refuse it.
  const Ref<HBGroup> fraction = tierGroup({});
  fraction->setGroupStartValue(number(7.5));
  EXPECT_TRUE(fraction->adjustValueOfObjectError(moved, &error));
  EXPECT_TRUE(NS::isEqual(moved->work(), number(7)));
  const Ref<HBGroup> negative = tierGroup({});
  negative->setGroupStartValue(number(-1));
  EXPECT_FALSE(negative->adjustValueOfObjectError(moved, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), NSKeyValueValidationError);
  EXPECT_TRUE(NS::isEqual(moved->work(), number(7)));
}

TEST(HBGroup, AReadOnlyTierRefusesToMoveObjects) {
  const Ref<HBGroup> group = tierGroup({}, workTier(nullptr, nullptr, true));
  group->setGroupStartValue(number(9));
  const Ref<Item> object = item(3);
  Ref<NSError> error;
  EXPECT_FALSE(group->adjustValueOfObjectError(object, &error));
  ASSERT_TRUE(error);
  EXPECT_TRUE(NS::isEqual(object->work(), number(3)));
  uint64_t reason = 0;
  EXPECT_FALSE(group->canAdjustValueOfObjectReason(object, &reason));
  EXPECT_EQ(reason, uint64_t(HBGroupAdjustmentReasonNotEditable));
}

TEST(HBGroup, CanAdjustValuesCollectsReasonsPerGroup) {
  const Ref<Item> object = item(3);
  const auto group = [](double start, bool readOnly, NSClass* cls = Item::classObject()) {
    const Ref<HBGroup> made = tierGroup({}, workTier(nullptr, nullptr, readOnly, cls));
    made->setGroupStartValue(number(start));
    return made;
  };
  const auto reasonsOf = [&](const Ref<NSArray>& groups, bool* answer) {
    Ref<NSArray> reasons;
    *answer = HBGroup::canAdjustValuesOfObjectToGroupsReasons(object, groups, &reasons);
    std::vector<uint64_t> numbers;
    for (const Id& reason : NS::enumerable(reasons)) numbers.push_back(reason.as<NSNumber>()->unsignedLongLongValue());
    return numbers;
  };
  bool answer = false;
  EXPECT_TRUE(reasonsOf(NSArray::of({group(3, false), group(4, false)}), &answer).empty());
  EXPECT_TRUE(answer);  // one already holds it, the other can take it
  EXPECT_EQ(reasonsOf(NSArray::of({group(4, true)}), &answer), (std::vector<uint64_t>{1}));
  EXPECT_FALSE(answer);
  EXPECT_EQ(reasonsOf(NSArray::of({group(4, false), group(5, true)}), &answer), (std::vector<uint64_t>{0, 1}));
  EXPECT_FALSE(answer);  // one refusing group blocks
  EXPECT_EQ(reasonsOf(NSArray::of({group(3, false), group(4, false, NSArray::classObject())}), &answer),
            (std::vector<uint64_t>{2, 4}));
  EXPECT_FALSE(answer);
  EXPECT_TRUE(reasonsOf(NSArray::array(), &answer).empty());
  EXPECT_FALSE(answer);
}

// MARK: Equality

TEST(HBGroup, FuzzyEqualityMatchesGroupsOfRebuiltTiers) {
  const Ref<HBGroup> current = tierGroup({}, workTier(number(0), number(10)));
  const Ref<HBGroup> rebuilt = tierGroup({}, workTier(number(0), number(10)));
  current->setGroupStartValue(number(10));
  rebuilt->setGroupStartValue(NSNumber::numberWithInt(10));
  EXPECT_TRUE(current->isEqualFuzzy(rebuilt));
  EXPECT_TRUE(current->isEqual(rebuilt.get()));  // equal tiers (the same value types), 10 == 10.0
  EXPECT_EQ(current->hash(), rebuilt->hash());
  rebuilt->setGroupStartValue(number(20));
  EXPECT_FALSE(current->isEqualFuzzy(rebuilt));

  const Ref<HBGroup> parent = tierGroup({tierGroup({}), current, item(1), tierGroup({})});
  const Ref<HBGroup> lookup = tierGroup({}, workTier(number(0), number(10)));
  lookup->setGroupStartValue(number(10));
  EXPECT_EQ(parent->findSimilarChildGroup(lookup), current);
  lookup->setGroupStartValue(nullptr);
  EXPECT_FALSE(parent->findSimilarChildGroup(lookup));  // the item ends the search before the last group
}

TEST(HBGroup, DescriptionNamesTierAndValues) {
  const Ref<HBGroup> group = tierGroup({}, workTier(number(0), number(10)));
  group->setGroupStartValue(number(10));
  group->setGroupEndValue(number(20));
  EXPECT_TRUE(group->description().endsWith(u" “Work” from 10 to 20"_qs)) << group->description().toStdString();
  EXPECT_TRUE(group->debugTitle().startsWith(u"HBGroup “Work” from 10"_qs)) << group->debugTitle().toStdString();
}

}  // namespace
