// HBValueGroup: walks by category mask, freezing and its reach into nested groups, copies.
#include "HBFoundation/ValueTypes/HBValueGroup.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <string>

namespace {

Id num(int64_t n) { return NS::box(n); }

QString render(const Id& value) { return !value ? u"nil"_qs : NS::isNull(value) ? u"null"_qs : NS::description(value); }

QString joined(const Ref<NSArray>& values) {
  QStringList parts;
  for (const Id& v : *values) parts << render(v);
  return parts.join(u' ');
}

// 1, [sub: 2 (cat 1), 3], 4 (cat 2), [hidden (cat 2): 5], nil
struct Tree {
  Ref<HBValueGroup> root = HBValueGroup::alloc()->init();
  Ref<HBValueGroup> sub = HBValueGroup::alloc()->init();
  Ref<HBValueGroup> hidden = HBValueGroup::alloc()->init();
  Tree() {
    sub->setName(u"Sub"_qs);
    sub->addValueWithCategory(num(2), 1);
    sub->addValue(num(3));
    hidden->addValue(num(5));
    root->addValue(num(1));
    root->addGroup(sub);
    root->addValueWithCategory(num(4), 2);
    root->addGroupWithCategory(hidden, 2);
    root->addValue(nullptr);
  }
};

TEST(HBValueGroup, GroupWithValuesTurnsNullIntoAnAbsentValueAndFreezes) {
  const Ref<HBValueGroup> group = HBValueGroup::groupWithValues(NSArray::of({num(1), NSNull::null(), num(3)}));
  EXPECT_TRUE(group->isImmutable());
  EXPECT_EQ(group->count(), 3u);
  QStringList seen;
  group->enumerateWithCategoriesUsingBlock(3, [&](const Id& value, const Ref<HBValueGroup>& nested, uint32_t, bool&) {
    EXPECT_FALSE(nested);
    seen << render(value);
  });
  EXPECT_EQ(seen.join(u' '), u"1 nil 3"_qs);
  EXPECT_EQ(joined(group->deepValues()), u"1 null 3"_qs);
  // An absent stored value never matches, not even an absent one asked for.
  EXPECT_FALSE(group->deepContainsValue(nullptr));
  EXPECT_FALSE(group->deepContainsValue(NSNull::null()));
  EXPECT_TRUE(group->deepContainsValue(num(3)));
}

TEST(HBValueGroup, WalksSeeOnlyTheSelectedCategories) {
  Tree tree;
  EXPECT_EQ(tree.root->count(), 5u);
  EXPECT_EQ(tree.sub->type(), 1u);  // a mutable root group added becomes nested
  EXPECT_EQ(joined(tree.root->deepValues()), u"1 2 3 null"_qs);

  struct Row {
    const char* name;
    uint32_t mask;
    const char* deep;    // deepEnumerateWithCategories: values, [name] for groups
    const char* values;  // deepEnumerateValuesWithCategories
  };
  const Row rows[] = {
      {"OrdinaryAndMarked", 3, "1 [Sub] 2 3 nil", "1 2 3 nil"},
      {"OrdinaryOnly", 1, "1 [Sub] 3 nil", "1 3 nil"},
      {"MarkedOnly", 2, "", ""},  // the nested group has category 0, so its marked 2 is not reached
      {"Everything", 7, "1 [Sub] 2 3 4 [] 5 nil", "1 2 3 4 5 nil"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    QStringList deep, values;
    tree.root->deepEnumerateWithCategoriesUsingBlock(
        row.mask, [&](const Id& value, const Ref<HBValueGroup>& group, uint32_t, bool&) {
          deep << (group ? u"["_qs + group->name() + u"]"_qs : render(value));
        });
    EXPECT_TRUE(tree.root->deepEnumerateValuesWithCategoriesUsingBlock(
        row.mask, [&](const Id& value, uint32_t, bool&) { values << render(value); }));
    EXPECT_EQ(deep.join(u' '), QString::fromUtf8(row.deep));
    EXPECT_EQ(values.join(u' '), QString::fromUtf8(row.values));
  }

  uint32_t category = 99;
  EXPECT_TRUE(tree.root->deepContainsValueCategory(num(2), &category));
  EXPECT_EQ(category, 1u);
  EXPECT_FALSE(tree.root->deepContainsValue(num(4)));  // category 2
  EXPECT_TRUE(tree.root->deepContainsValueInCategory(1));
  EXPECT_FALSE(tree.root->deepContainsValueInCategory(2));
}

TEST(HBValueGroup, StopsEndTheLevelOrTheWholeWalk) {
  Tree tree;
  // In the item walk a stop inside the nested group ends that level only.
  QStringList deep;
  tree.root->deepEnumerateWithCategoriesUsingBlock(3, [&](const Id& value, const Ref<HBValueGroup>& group, uint32_t,
                                                          bool& stop) {
    deep << (group ? u"[]"_qs : render(value));
    stop = NS::isEqual(value, num(2));
  });
  EXPECT_EQ(deep.join(u' '), u"1 [] 2 nil"_qs);
  // In the value walk it ends everything, and the answer says so.
  QStringList values;
  EXPECT_FALSE(tree.root->deepEnumerateValuesWithCategoriesUsingBlock(3, [&](const Id& value, uint32_t, bool& stop) {
    values << render(value);
    stop = NS::isEqual(value, num(2));
  }));
  EXPECT_EQ(values.join(u' '), u"1 2"_qs);
}

TEST(HBValueGroup, FreezingReachesSelectedNestedGroupsAndChangesRaise) {
  Tree tree;
  tree.root->makeImmutable();
  EXPECT_TRUE(tree.sub->isImmutable());
  EXPECT_FALSE(tree.hidden->isImmutable());  // category 2 is outside the mask
  const auto reason = [](const std::function<void()>& body) {
    try {
      body();
    } catch (const HB::ExceptionBox& e) {
      return e.name() + u" "_qs + e.reason();
    }
    return QString();
  };
  const QString raised = reason([&] { tree.root->addValue(num(9)); });
  EXPECT_TRUE(raised.startsWith(u"NSInternalInconsistencyException <HBValueGroup "_qs)) << raised.toStdString();
  EXPECT_TRUE(raised.endsWith(u" is immutable"_qs)) << raised.toStdString();
  EXPECT_FALSE(reason([&] { tree.sub->setName(u"x"_qs); }).isNull());
  EXPECT_FALSE(reason([&] { tree.root->addGroup(HBValueGroup::alloc()->init()); }).isNull());
  EXPECT_TRUE(reason([&] { tree.hidden->addValue(num(6)); }).isNull());

  // A frozen root group cannot become a nested group.
  const Ref<HBValueGroup> frozenRoot = HBValueGroup::groupWithValues(NSArray::of({num(1)}));
  const QString asserted = reason([&] { HBValueGroup::alloc()->init()->addGroup(frozenRoot); });
  EXPECT_TRUE(asserted.contains(u"You cannot add a value group of type root as a sub-group"_qs))
      << asserted.toStdString();
}

TEST(HBValueGroup, CopiesShareTheirNestedGroups) {
  Tree tree;
  tree.root->setName(u"Root"_qs);
  // A mutable group's copy is a frozen copy; a frozen group's copy is the group itself.
  const Ref<HBValueGroup> frozen = tree.root->copy().as<HBValueGroup>();
  ASSERT_TRUE(frozen);
  EXPECT_NE(frozen, tree.root);
  EXPECT_TRUE(frozen->isImmutable());
  EXPECT_EQ(frozen->copy().get(), frozen.get());
  EXPECT_TRUE(tree.sub->isImmutable());  // freezing the copy froze the shared nested group

  const Ref<HBValueGroup> again = frozen->mutableCopy().as<HBValueGroup>();
  ASSERT_TRUE(again);
  EXPECT_FALSE(again->isImmutable());
  EXPECT_EQ(again->name(), u"Root"_qs);
  EXPECT_EQ(again->count(), frozen->count());
  again->enumerateWithCategoriesUsingBlock(1, [&](const Id&, const Ref<HBValueGroup>& group, uint32_t, bool&) {
    if (group) {
      EXPECT_EQ(group, tree.sub);
    }
  });
  again->addValue(num(7));
  EXPECT_EQ(frozen->count(), 5u);
}

}  // namespace
