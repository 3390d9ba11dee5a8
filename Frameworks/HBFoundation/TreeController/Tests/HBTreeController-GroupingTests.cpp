// HBTreeController with a grouping: interval, value and possible-value tiers, two tiers,
// hierarchy groups, taking groups over between builds, independent groupings, and when the
// groups are rebuilt (explicit flushes, or recorded reads with a managed object context).
#include "HBFoundation/TreeController/HBTreeController.h"

#include "HBFoundation/CoreData/Tests/HBManagedObjectFixture.h"
#include "HBFoundation/TreeController/HBGroup.h"
#include "HBFoundation/TreeController/HBGrouping.h"
#include "HBFoundation/TreeController/HBGroupingTier.h"
#include "HBFoundation/TreeController/HBSortDescriptor.h"
#include "HBFoundation/TreeController/HBTreeControllerDelegate.h"
#include "HBFoundation/TreeController/HBTreeNode.h"
#include "HBFoundation/TreeController/Tests/GroupingTestSupport.h"
#include "HBFoundation/ValueTypes/HBDoubleValueType.h"
#include "HBFoundation/ValueTypes/HBStringValueType.h"
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/Boxing.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

#include <vector>

using namespace GroupingTesting;

// A key-value coding object with a grouped value, a kind, children and a parent.
class TgItem : public NSObject {
  HB_OBJECT(TgItem, NSObject)
 public:
  HB_PROPERTY(QString, "name", name, setName)
  HB_PROPERTY(Id, "work", work, setWork)
  HB_PROPERTY(QString, "kind", kind, setKind)
  HB_PROPERTY(Ref<NSArray>, "children", children, setChildren)
  Ref<TgItem> parent() const { return parent_.lock(); }
  void setParent(const Ref<TgItem>& parent) { parent_ = parent; }

 protected:
  TgItem() = default;

 private:
  WeakRef<TgItem> parent_;
};
HB_IMPLEMENT_CLASS(TgItem, NSObject) {
  b.property("name", &TgItem::name, &TgItem::setName);
  b.property("work", &TgItem::work, &TgItem::setWork);
  b.property("kind", &TgItem::kind, &TgItem::setKind);
  b.property("children", &TgItem::children, &TgItem::setChildren);
  b.property("parent", &TgItem::parent);
}

// Records the did-change notifications.
class TgDelegate : public NSObject, virtual public HBTreeControllerDelegate {
  HB_OBJECT(TgDelegate, NSObject)
 public:
  void treeControllerDidChangeChildNodesOfNodesForReordering(const Ref<HBTreeController>&, const Ref<NSSet>& nodes,
                                                             bool forReordering) override {
    changes.push_back({nodes, forReordering});
  }
  std::vector<std::pair<Ref<NSSet>, bool>> changes;

 protected:
  TgDelegate() = default;
};
HB_IMPLEMENT_CLASS(TgDelegate, NSObject) {
  b.adopts(HBTreeControllerDelegate::protocolObject());
  HB_METHOD(b, "treeController:didChangeChildNodesOfNodes:forReordering:", TgDelegate,
            treeControllerDidChangeChildNodesOfNodesForReordering);
}

namespace {

Ref<TgItem> item(const char* name, const Id& work = nullptr, const char* kind = nullptr,
                 std::initializer_list<Ref<TgItem>> children = {}) {
  const Ref<TgItem> made = TgItem::alloc();
  made->setName(QString::fromUtf8(name));
  made->setWork(work);
  made->setKind(kind ? QString::fromUtf8(kind) : QString());
  std::vector<Id> list;
  for (const Ref<TgItem>& child : children) {
    child->setParent(made);
    list.push_back(child);
  }
  made->setChildren(NSArray::arrayWithVector(list));
  return made;
}

QString valueText(const Id& value) {
  if (!value) return u"nil"_qs;
  if (value.as<NSNumber>()) return QString::number(Boxing<double>::unbox(value));
  return NS::description(value);
}

// "start-end(members)" for interval groups, "value(members)" for value groups, the hierarchy
// object's name for hierarchy groups, the name for items; through the shown tree.
QString describe(const Ref<HBTreeNode>& node) {
  QStringList parts;
  for (const Id& child : node->childNodes()->enumerable()) {
    const Ref<HBTreeNode> childNode = child.as<HBTreeNode>();
    const Id object = childNode->representedObject();
    if (const Ref<HBGroup> group = object.as<HBGroup>()) {
      QString title;
      if (const Ref<TgItem> hierarchyItem = group->hierarchyObject().as<TgItem>()) {
        title = hierarchyItem->name();
      } else {
        title = valueText(group->groupStartValue());
        if (group->groupEndValue()) title += u'-' + valueText(group->groupEndValue());
      }
      parts.append(title + u'(' + describe(childNode) + u')');
    } else {
      parts.append(object.as<TgItem>()->name());
    }
  }
  return parts.join(u' ');
}

Ref<HBGroupingTier> tier(const QString& keyPath, int32_t mode, int32_t order = 0, const Id& interval = nullptr,
                         const Ref<HBValueType>& type = numberType()) {
  return HBGroupingTier::alloc()
      ->initWithKeyPathReadOnlyTitleOrderNilOrderModeStartValueIntervalValueTypeIntervalValueTypeValueTypeContextObjectResolver(
          keyPath, false, keyPath, order, 1, mode, interval ? number(0) : Id(), interval, type, type, nullptr, nullptr);
}

Ref<HBGroupingTier> workIntervalTier(int32_t order = 0) {
  return tier(u"work"_qs, HBGroupingTierModeInterval, order, number(10));
}

Ref<HBGroupingTier> kindTier() {
  return tier(u"kind"_qs, HBGroupingTierModeEachValue, 0, nullptr, meta<HBStringValueType>().valueType());
}

Ref<HBGrouping> grouping(std::initializer_list<Id> tiers, bool maintainsHierarchy = false,
                         const Ref<NSPredicate>& predicate = nullptr) {
  return HBGrouping::alloc()->initWithTiersFilterPredicateMaintainsHierarchyObjectClass(
      NSArray::of(tiers), predicate, maintainsHierarchy, TgItem::classObject());
}

class TreeControllerGroupingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = HBTreeController::alloc()->init();
    controller->setChildrenKeyPath(u"children"_qs);
    controller->setParentKeyPath(u"parent"_qs);
    controller->setDelegate(delegate);
    controller->setSortDescriptors(
        NSArray::of({HBSortDescriptor::sortDescriptorWithKeyPathAscending(u"name"_qs, true)}));
  }
  void TearDown() override { controller->dispose(); }

  QString shown() { return describe(controller->rootNode()); }

  Ref<TgDelegate> delegate = TgDelegate::alloc();
  Ref<HBTreeController> controller;
};

TEST_F(TreeControllerGroupingTest, IntervalGroupsHoldOnlyRangesWithValuesAndTheGroupWithoutValueLast) {
  struct Row {
    const char* name;
    int32_t order;
    const char* expected;
  };
  const Row rows[] = {
      {"ascending", 0, "0-10(a) 10-20(b c) 40-50(e) nil(d)"},
      // Each group's start value is its lower bound in both orders.
      {"descending", 1, "40-50(e) 10-20(b c) 0-10(a) nil(d)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    controller->setGrouping(nullptr);
    controller->setRootObjects(NSArray::of({item("a", number(3)), item("b", number(12)), item("c", number(17)),
                                            item("d"), item("e", number(40))}));
    controller->setGrouping(grouping({workIntervalTier(row.order)}));
    EXPECT_EQ(shown(), QString::fromUtf8(row.expected));
  }
}

TEST_F(TreeControllerGroupingTest, ValueGroupsPerValueAndPerPossibleValue) {
  controller->setRootObjects(NSArray::of({item("x", nullptr, "B"), item("y", nullptr, "A"), item("z", nullptr, "B")}));
  controller->setGrouping(grouping({kindTier()}));
  EXPECT_EQ(shown(), u"A(y) B(x z)"_qs);

  // Preset values nobody has still get (empty) groups, in the tier's order.
  const Ref<HBValueType> presetType = HBDoubleValueType::alloc()->initWithFallbackKeyPathValueCumulationModePresetValuesBlockCompareBlock(
      QString(), 0,
      [](const ProtoRef<HBValueTypeContext>&, const Id&, const Ref<NSDictionary>&, Ref<HBValueGroup>* values) {
        *values = HBValueGroup::groupWithValues(NSArray::of({number(3), number(1), number(2)}));
        return HBPresetValuesModeExclusive;
      },
      nullptr);
  controller->setRootObjects(NSArray::of({item("p", number(2)), item("q", number(2))}));
  controller->setGrouping(grouping({tier(u"work"_qs, HBGroupingTierModeEachPossibleValue, 0, nullptr, presetType)}));
  EXPECT_EQ(shown(), u"1() 2(p q) 3()"_qs);
}

TEST_F(TreeControllerGroupingTest, NoObjectsGiveNoGroups) {
  controller->setGrouping(grouping({kindTier()}));
  EXPECT_EQ(controller->groups()->count(), 0u);
  EXPECT_EQ(controller->rootNode()->childNodes()->count(), 0u);
}

TEST_F(TreeControllerGroupingTest, TwoTiersCutEachGroupAgainAndKeepTheirOrder) {
  controller->setRootObjects(NSArray::of({item("s", number(7), "B"), item("q", number(15), "A"),
                                          item("p", number(3), "A"), item("r", number(4), "B")}));
  controller->setGrouping(grouping({kindTier(), workIntervalTier(1)}));
  // The groups keep the grouping's order (descending work), the members are sorted by name.
  EXPECT_EQ(shown(), u"A(10-20(q) 0-10(p)) B(0-10(r s))"_qs);
  const Ref<HBTreeNode> aNode = controller->rootNode()->childNodes()->firstObject().as<HBTreeNode>();
  EXPECT_TRUE(controller->keepsOrderOfChildNodesOfNode(controller->rootNode()));
  EXPECT_TRUE(controller->keepsOrderOfChildNodesOfNode(aNode));
  EXPECT_FALSE(controller->keepsOrderOfChildNodesOfNode(aNode->childNodes()->firstObject().as<HBTreeNode>()));
}

TEST_F(TreeControllerGroupingTest, KeptHierarchyGroupsStandForAncestorsBelowTheTopLevel) {
  // r (p (x, y), z): x, y and z are of kind k, r and p of kind o.
  const Ref<TgItem> x = item("x", nullptr, "k"), y = item("y", nullptr, "k"), z = item("z", nullptr, "k");
  const Ref<TgItem> p = item("p", nullptr, "o", {x, y});
  const Ref<TgItem> r = item("r", nullptr, "o", {p, z});
  controller->setRootObjects(NSArray::of({r}));
  controller->setGrouping(grouping({kindTier()}, true));
  // p stands as a hierarchy group where its children were grouped, and plainly where it is a
  // member itself without grouped descendants; z below the top-level r stays plain.
  EXPECT_EQ(shown(), u"k(p(x y) z) o(p r)"_qs);

  // The grouping's predicate limits the grouped objects; the tree's own predicate joins it.
  controller->setGrouping(grouping({kindTier()}, false, NSPredicate::predicateWithFormat(u"name != 'y'"_qs)));
  EXPECT_EQ(shown(), u"k(x z) o(p r)"_qs);
  controller->setFilterPredicate(NSPredicate::predicateWithFormat(u"name != 'r'"_qs));
  EXPECT_EQ(shown(), u"k(x z) o(p)"_qs);
}

TEST_F(TreeControllerGroupingTest, AnEqualGroupingChangesNothingAnUnequalOneRebuilds) {
  controller->setRootObjects(NSArray::of({item("a", number(3))}));
  const Ref<HBValueType> type = numberType();
  const auto sameConfiguration = [&] {
    return grouping({tier(u"work"_qs, HBGroupingTierModeInterval, 0, number(10), type)});
  };
  controller->setGrouping(sameConfiguration());
  EXPECT_EQ(shown(), u"0-10(a)"_qs);
  const Ref<HBGroup> group = controller->groups()->firstObject().as<HBGroup>();
  delegate->changes.clear();
  controller->setGrouping(sameConfiguration());
  EXPECT_TRUE(delegate->changes.empty());

  // New value-type objects: fuzzily equal, not equal, so the tree is rebuilt.
  controller->setGrouping(grouping({workIntervalTier()}));
  ASSERT_EQ(delegate->changes.size(), 1u);
  EXPECT_FALSE(delegate->changes[0].first) << "the whole tree";
  EXPECT_TRUE(delegate->changes[0].second) << "as a reordering";
  EXPECT_EQ(shown(), u"0-10(a)"_qs);
  EXPECT_NE(controller->groups()->firstObject(), Id(group)) << "a tier of another value type takes no group over";
}

TEST_F(TreeControllerGroupingTest, ChangesRegroupOnlyOnAnExplicitFlushWithoutContextAndKeepGroupIdentity) {
  for (const int32_t order : {0, 1}) {
    SCOPED_TRACE(order ? "descending" : "ascending");
    const Ref<TgItem> a = item("a", number(3)), b = item("b", number(12)), e = item("e", number(45));
    controller->setGrouping(nullptr);
    controller->setRootObjects(NSArray::of({a, b, e}));
    controller->setGrouping(grouping({workIntervalTier(order)}));
    shown();
    const Ref<NSArray> before = controller->groups();
    const Ref<HBTreeNode> fortyNode = controller->nodeForObject(before->objectAtIndex(order ? 0 : 2));
    ASSERT_TRUE(fortyNode);

    b->setWork(number(41));
    EXPECT_EQ(controller->groups(), before) << "not invalidated by object changes without a context";
    delegate->changes.clear();
    controller->flushGroupsWithNotification();
    EXPECT_EQ(delegate->changes.size(), 1u);
    EXPECT_EQ(shown(), QString::fromUtf8(order ? "40-50(b e) 0-10(a)" : "0-10(a) 40-50(b e)"));
    const Ref<NSArray> after = controller->groups();
    ASSERT_EQ(after->count(), 2u);
    // The groups of ranges that still hold values are the same objects, with the same nodes.
    EXPECT_EQ(after->objectAtIndex(order ? 0 : 1), before->objectAtIndex(order ? 0 : 2));
    EXPECT_EQ(after->objectAtIndex(order ? 1 : 0), before->objectAtIndex(order ? 2 : 0));
    EXPECT_EQ(controller->nodeForObject(after->objectAtIndex(order ? 0 : 1)), fortyNode);
  }
}

// A rebuild starts from the last build's order and sorts by runs; it must give what a fresh
// controller gives for the same objects.
TEST_F(TreeControllerGroupingTest, ARebuildAfterChangesGroupsLikeAFreshBuild) {
  std::vector<Id> objects;
  std::vector<Ref<TgItem>> items;
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t bound) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % bound;
  };
  const char* kinds[] = {"A", "B", "C"};
  for (int i = 0; i < 300; ++i) {
    const Ref<TgItem> made = item(QString::number(1000 + i).toUtf8().constData(),
                                  next(10) == 0 ? Id() : number(next(100)), kinds[next(3)]);
    items.push_back(made);
    objects.push_back(made);
  }
  controller->setRootObjects(NSArray::arrayWithVector(objects));
  controller->setGrouping(grouping({kindTier(), workIntervalTier(1)}));
  shown();
  for (const int changes : {1, 5, 150}) {
    SCOPED_TRACE(changes);
    for (int c = 0; c < changes; ++c) {
      items[next(300)]->setWork(number(next(120)));
      items[next(300)]->setKind(QString::fromUtf8(kinds[next(3)]));
    }
    controller->flushGroupsWithNotification();
    const Ref<HBTreeController> fresh = HBTreeController::alloc()->init();
    fresh->setSortDescriptors(controller->sortDescriptors());
    fresh->setRootObjects(NSArray::arrayWithVector(objects));
    fresh->setGrouping(grouping({kindTier(), workIntervalTier(1)}));
    EXPECT_EQ(shown(), describe(fresh->rootNode()));
    fresh->dispose();
  }
}

TEST_F(TreeControllerGroupingTest, IndependentGroupsStayOutOfTheTreeAndHandTheirMembersNodesOn) {
  const Ref<TgItem> x = item("x", nullptr, "B"), y = item("y", nullptr, "A");
  controller->setRootObjects(NSArray::of({x, y}));
  controller->setIndependentGroupings(NSArray::of({grouping({kindTier()})}));
  controller->flushGroupsWithNotification();
  EXPECT_EQ(shown(), u"x y"_qs) << "not grouped: the independent groups are not part of the tree";
  ASSERT_EQ(controller->independentGroups()->count(), 1u);

  std::vector<std::pair<QString, uint32_t>> handed;
  controller->enumerateChildNodesOfIndependentGroupsUsingBlock([&](const Ref<HBTreeNode>& node, uint32_t index, bool&) {
    handed.push_back({NS::description(node->representedObject().as<HBGroup>()->groupStartValue()), index});
    EXPECT_TRUE(node->representsGroupChildOfIndependentGroups());
    EXPECT_TRUE(node->isSelectable());
  });
  EXPECT_EQ(handed, (std::vector<std::pair<QString, uint32_t>>{{u"A"_qs, 0}, {u"B"_qs, 0}}));
  EXPECT_FALSE(controller->nodeForObject(x)->representsGroupChildOfIndependentGroups()) << "not a direct member";

  // Replacing the grouping without flushing leaves groups whose tiers lost their grouping.
  controller->setIndependentGroupings(NSArray::of({grouping({kindTier()})}));
  handed.clear();
  controller->enumerateChildNodesOfIndependentGroupsUsingBlock(
      [&](const Ref<HBTreeNode>&, uint32_t index, bool&) { handed.push_back({QString(), index}); });
  EXPECT_TRUE(handed.empty());
}

// MARK: With a managed object context

class TgManagedItem : public HBManagedObject {
  HB_OBJECT(TgManagedItem, HBManagedObject)
 protected:
  TgManagedItem() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(TgManagedItem, HBManagedObject) {}

namespace {

objectgraph::ModelBuilder& describeModel(objectgraph::ModelBuilder& b) {
  b.entity(u"GroupedItem"_qs).className(u"TgManagedItem"_qs);
  b.attribute(u"name"_qs, NSStringAttributeType);
  b.attribute(u"work"_qs, NSDoubleAttributeType);
  return b;
}

TEST(TreeControllerGroupingWithContext, AChangeOfAGroupedValueFlushesTheGroupsWithNotification) {
  using HBManagedObjectTesting::Stack;
  using HBManagedObjectTesting::StackView;
  Stack& shared = HBManagedObjectTesting::sharedStack<describeModel>();
  StackView stack{shared, shared.newContext()};
  const Ref<TgDelegate> delegate = TgDelegate::alloc();
  const Ref<HBTreeController> controller = HBTreeController::alloc()->init();
  controller->setManagedObjectContext(stack.context);
  controller->setDelegate(delegate);
  const auto insert = [&](const char* name, double work) {
    const Ref<HBManagedObject> made = stack.insert(u"GroupedItem"_qs);
    made->setValueForKey(Id(QString::fromUtf8(name)), u"name"_qs);
    made->setValueForKey(number(work), u"work"_qs);
    return made;
  };
  const Ref<HBManagedObject> a = insert("a", 3), b = insert("b", 12);
  stack.context->processPendingChanges();
  controller->setRootObjects(NSArray::of({a, b}));
  controller->setGrouping(HBGrouping::alloc()->initWithTiersFilterPredicateMaintainsHierarchyObjectClass(
      NSArray::of({workIntervalTier()}), nullptr, false, TgManagedItem::classObject()));
  const auto groupSizes = [&] {
    QStringList sizes;
    for (const Id& group : controller->rootNode()->childNodes()->enumerable())
      sizes.append(QString::number(group.as<HBTreeNode>()->childNodes()->count()));
    return sizes.join(u' ');
  };
  EXPECT_EQ(groupSizes(), u"1 1"_qs);

  delegate->changes.clear();
  b->setValueForKey(number(5), u"work"_qs);
  stack.context->processPendingChanges();
  ASSERT_FALSE(delegate->changes.empty());
  EXPECT_FALSE(delegate->changes.back().first) << "the whole tree";
  EXPECT_TRUE(delegate->changes.back().second);
  EXPECT_EQ(groupSizes(), u"2"_qs);

  // Each object's values are kept until they change: another object's change is seen as well,
  // and a grouping by other tiers reads the values it needs.
  a->setValueForKey(number(25), u"work"_qs);
  stack.context->processPendingChanges();
  EXPECT_EQ(groupSizes(), u"1 1"_qs);
  b->setValueForKey(number(27), u"work"_qs);
  stack.context->processPendingChanges();
  EXPECT_EQ(groupSizes(), u"2"_qs);
  controller->setGrouping(HBGrouping::alloc()->initWithTiersFilterPredicateMaintainsHierarchyObjectClass(
      NSArray::of({tier(u"name"_qs, HBGroupingTierModeEachValue, 0, nullptr, meta<HBStringValueType>().valueType())}),
      nullptr, false, TgManagedItem::classObject()));
  EXPECT_EQ(groupSizes(), u"1 1"_qs);
  controller->dispose();
  stack.context->dispose();
}

}  // namespace
