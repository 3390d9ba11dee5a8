// NSSet(HBExtensions) and NSMutableSet(HBExtensions): derived sets and when they are the
// receiver, sets from enumerables, removing while walking, and the log form of sets.
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

Id number(int value) { return NS::box(value); }

Ref<NSSet> numbers(std::initializer_list<int> values) {
  std::vector<Id> boxed;
  for (int v : values) boxed.push_back(number(v));
  return NSSet::setWithVector(boxed);
}

bool same(const Id& a, const Id& b) { return NS::isEqual(a, b); }

// A set that counts its walks, to see which of two sets an operation walks.
class CountingSet : public NSSet {
  HB_OBJECT(CountingSet, NSSet)
public:
  static Ref<CountingSet> with(const Ref<NSSet>& members) {
    Ref<CountingSet> set = alloc();
    members->enumerateObjectsUsingBlock([&](const Id& m, bool&) { set->members_.insert(m); });
    return set;
  }
  void enumerateObjectsUsingBlock(HB::FunctionRef<void(const Id&, bool&)> block) const override {
    ++walks;
    NSSet::enumerateObjectsUsingBlock(block);
  }
  mutable int walks = 0;

protected:
  CountingSet() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(CountingSet, NSSet) {}

namespace {

TEST(NSSetHBExtensions, SetByRemovingAnswersTheReceiverWhenNothingGoes) {
  const Ref<NSSet> set = numbers({1, 2, 3});
  EXPECT_EQ(set->setByRemovingObject(number(9)), set);
  EXPECT_EQ(set->setByRemovingObjectsFromSet(numbers({7, 8})), set);
  EXPECT_EQ(set->setByRemovingObjectsFromSet(numbers({4, 5, 6, 7, 8})), set);
  EXPECT_EQ(set->setByRemovingObjectsFromSet(nullptr), set);
  EXPECT_EQ(set->nilIfEmpty(), set);
  EXPECT_FALSE(NSSet::set()->nilIfEmpty());

  EXPECT_TRUE(same(set->setByRemovingObject(number(2)), numbers({1, 3})));
  EXPECT_TRUE(same(set->setByRemovingObjectsFromSet(numbers({2, 9})), numbers({1, 3})));            // smaller argument
  EXPECT_TRUE(same(set->setByRemovingObjectsFromSet(numbers({1, 2, 5, 6, 7})), numbers({3})));      // larger argument
  EXPECT_TRUE(same(set->setByRemovingObjectsFromSet(set), NSSet::set()));
  EXPECT_EQ(set->count(), 3u);
}

TEST(NSSetHBExtensions, SetDifferenceWalksTheSmallerSet) {
  const Ref<CountingSet> small = CountingSet::with(numbers({1, 2}));
  const Ref<CountingSet> large = CountingSet::with(numbers({1, 2, 3, 4, 5}));
  EXPECT_TRUE(same(large->setByRemovingObjectsFromSet(small), numbers({3, 4, 5})));
  EXPECT_EQ(small->walks, 1);
  small->walks = large->walks = 0;
  EXPECT_EQ(small->setByRemovingObjectsFromSet(large)->count(), 0u);
  EXPECT_EQ(large->walks, 0);  // membership tests only
  EXPECT_GE(small->walks, 1);
}

TEST(NSSetHBExtensions, UnionAvoidsCopiesWhenOneSideIsEmpty) {
  const Ref<NSSet> a = numbers({1, 2});
  const Ref<NSSet> b = numbers({2, 3});
  const Ref<NSSet> bothNil = NSSet::unionOfSetAndSet(nullptr, nullptr);
  ASSERT_TRUE(bothNil);
  EXPECT_EQ(bothNil->count(), 0u);
  EXPECT_EQ(NSSet::unionOfSetAndSet(nullptr, b), b);
  EXPECT_EQ(NSSet::unionOfSetAndSet(NSSet::set(), b), b);
  EXPECT_EQ(NSSet::unionOfSetAndSet(a, nullptr), a);
  EXPECT_EQ(NSSet::unionOfSetAndSet(a, NSSet::set()), a);
  const Ref<NSSet> both = NSSet::unionOfSetAndSet(a, b);
  EXPECT_TRUE(same(both, numbers({1, 2, 3})));
  EXPECT_EQ(a->count(), 2u);
}

TEST(NSSetHBExtensions, IntersectionsAndTheirCounts) {
  const Ref<NSSet> a = numbers({1, 2, 3});
  const Ref<NSSet> copy = a->setByIntersectingSet(a);
  EXPECT_NE(copy, a);  // always a new set
  EXPECT_TRUE(same(copy, a));
  EXPECT_TRUE(same(a->setByIntersectingSet(numbers({2, 3, 4})), numbers({2, 3})));
  EXPECT_EQ(a->setByIntersectingSet(nullptr)->count(), 0u);
  EXPECT_EQ(a->countIntersectionWithSet(numbers({2, 3, 4})), 2u);
  EXPECT_EQ(a->countIntersectionWithSet(numbers({7})), 0u);
  EXPECT_EQ(a->countIntersectionWithSet(nullptr), 0u);
}

TEST(NSSetHBExtensions, SetWithEnumerable) {
  struct Row {
    const char* name;
    Id enumerable;
    Ref<NSSet> expected;
  };
  const Row rows[] = {
      {"ArrayWithRepeats", NSArray::of({number(1), number(2), number(1)}), numbers({1, 2})},
      {"DictionaryYieldsKeys", NSDictionary::of({{u"k"_qs, number(1)}}), NSSet::of({u"k"_qs})},
      {"OneObject", number(5), numbers({5})},
      {"Null", NSNull::null(), NSSet::set()},
      {"Nil", nullptr, NSSet::set()},
      {"EmptyArray", NSArray::array(), NSSet::set()},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSSet> set = NSSet::setWithEnumerable(row.enumerable);
    ASSERT_TRUE(set);
    EXPECT_TRUE(same(set, row.expected));
  }
  // A mutable set gives an immutable snapshot; an immutable one is its own copy.
  const Ref<NSMutableSet> mutableSet = NSMutableSet::setWithSet(numbers({1}));
  const Ref<NSSet> snapshot = NSSet::setWithEnumerable(mutableSet);
  mutableSet->addObject(number(2));
  EXPECT_EQ(snapshot->count(), 1u);
  const Ref<NSSet> immutable = numbers({1});
  EXPECT_EQ(NSSet::setWithEnumerable(immutable), immutable);
}

TEST(NSSetHBExtensions, SetsAreTheirOwnEnumerables) {
  const Ref<NSSet> set = numbers({1, 2});
  EXPECT_EQ(set->elementCount(), 2u);
  EXPECT_EQ(set->asSet(), set);
  EXPECT_TRUE(set->enumerable_containsObject(NS::box(2.0)));
  EXPECT_FALSE(set->enumerable_containsObject(number(3)));
}

TEST(NSMutableSetHBExtensions, RemoveObjectsPassingTest) {
  const Ref<NSMutableSet> set = NSMutableSet::setWithSet(numbers({1, 2, 3, 4}));
  set->removeObjectsPassingTest([](const Id& x) { return x.as<NSNumber>()->intValue() % 2 == 0; });
  EXPECT_TRUE(same(set, numbers({1, 3})));
  set->removeObjectsPassingTest([](const Id&) { return true; });  // no mutation during the walk
  EXPECT_EQ(set->count(), 0u);
  set->removeObjectsPassingTest([](const Id&) { return true; });
  EXPECT_EQ(set->count(), 0u);
}

TEST(NSMutableSetHBExtensions, MinusEnumerable) {
  const Ref<NSMutableSet> set = NSMutableSet::setWithSet(numbers({1, 2, 3, 4}));
  set->minusEnumerable(NSArray::of({number(1), number(9)}));
  EXPECT_TRUE(same(set, numbers({2, 3, 4})));
  set->minusEnumerable(number(2));
  set->minusEnumerable(nullptr);
  set->minusEnumerable(NSNull::null());
  EXPECT_TRUE(same(set, numbers({3, 4})));
  set->minusEnumerable(set);  // the receiver itself
  EXPECT_EQ(set->count(), 0u);
}

TEST(NSSetHBExtensions, DescriptionListsShortDescriptions) {
  const Ref<NSSet> one = numbers({7});
  EXPECT_EQ(one->description(), NS::stringWithFormat(u"NSSet (%p) {\n7\n}"_qs, static_cast<const void*>(one.get())));
  const Ref<NSSet> none = NSSet::set();
  EXPECT_EQ(none->description(), NS::stringWithFormat(u"NSSet (%p) {\n\n}"_qs, static_cast<const void*>(none.get())));
  const Ref<NSSet> set = NSMutableSet::setWithSet(NSSet::of({u"a"_qs, u"b"_qs}));
  const QString text = set->description();
  const QRegularExpression layout(u"^NSMutableSet \\((0x[0-9a-f]+)\\) \\{\\n(a,\\nb|b,\\na)\\n\\}$"_qs);
  const QRegularExpressionMatch match = layout.match(text);
  ASSERT_TRUE(match.hasMatch()) << text.toStdString();
  EXPECT_EQ(match.captured(1), NS::stringWithFormat(u"%p"_qs, static_cast<const void*>(set.get())));
}

}  // namespace
