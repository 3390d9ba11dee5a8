// HBWeakSet: members that die while held, lookup by address, equality and hash, and the
// enumeration check against dropping dead entries.
#include "HBFoundation/Collections/HBWeakSet.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<Id> blockMembers(const Ref<HBWeakSet>& set) {
  std::vector<Id> members;
  set->enumerateObjectsUsingBlock([&](const Id& member, bool&) { members.push_back(member); });
  return members;
}

std::vector<Id> loopMembers(const Ref<HBWeakSet>& set) {
  std::vector<Id> members;
  for (const Id& member : *set) members.push_back(member);
  return members;
}

TEST(HBWeakSet, DeadMemberCountsUntilDeletedElementsAreRemoved) {
  Ref<NSObject> a = NSObject::alloc(), b = NSObject::alloc();
  Ref<HBWeakSet> set = HBWeakSet::of({a, b});
  b = nullptr;  // the set does not keep it alive

  EXPECT_EQ(set->count(), 2u);
  EXPECT_EQ(NS::count(set), 2u);
  // Both enumerations hand out the live member only (a C++ body would crash on nil).
  EXPECT_EQ(blockMembers(set), std::vector<Id>{a});
  EXPECT_EQ(loopMembers(set), std::vector<Id>{a});
  EXPECT_EQ(set->allObjects()->vector(), std::vector<Id>{a});
  EXPECT_EQ(set->anyObject(), a);
  EXPECT_EQ(set->member(a), Id(a));

  EXPECT_TRUE(set->removeDeletedElements());
  EXPECT_EQ(set->count(), 1u);
  EXPECT_FALSE(set->removeDeletedElements());
  EXPECT_EQ(set->count(), 1u);
}

TEST(HBWeakSet, MemberIsFoundByAddressNotByEquality) {
  Ref<NSArray> list = NSMutableArray::array();
  Ref<NSArray> equalList = NSMutableArray::array();
  ASSERT_TRUE(NS::isEqual(list, equalList));
  Ref<HBWeakSet> set = HBWeakSet::setWithObject(list);

  EXPECT_EQ(set->member(list), Id(list));
  EXPECT_FALSE(set->member(equalList));
  EXPECT_FALSE(set->containsObject(equalList));
  EXPECT_FALSE(set->member(nullptr));
}

TEST(HBWeakSet, AnObjectGivenTwiceIsStoredOnce) {
  Ref<NSObject> a = NSObject::alloc();
  EXPECT_EQ(HBWeakSet::of({a, a})->count(), 1u);
  EXPECT_EQ(HBWeakSet::setWithArray(NSArray::of({a, a}))->count(), 1u);
  EXPECT_EQ(HB::Testing::raisedName([] { HBWeakSet::setWithObject(nullptr); }), NSInvalidArgumentException);
}

TEST(HBWeakSet, EqualityAndHashDependOnTheEntriesNotTheirOrder) {
  Ref<NSObject> a = NSObject::alloc(), b = NSObject::alloc(), c = NSObject::alloc();
  Ref<HBWeakSet> ab = HBWeakSet::setWithArray(NSArray::of({a, b}));
  Ref<HBWeakSet> ba = HBWeakSet::setWithArray(NSArray::of({b, a}));
  EXPECT_TRUE(ab->isEqual(ba.get()));
  EXPECT_EQ(ab->hash(), ba->hash());
  EXPECT_EQ(ab->hash(), ab->hash());  // cached

  EXPECT_FALSE(ab->isEqual(HBWeakSet::of({a, c}).get()));
  EXPECT_FALSE(ab->isEqual(HBWeakSet::of({a}).get()));
  EXPECT_FALSE(ab->isEqual(NSSet::of({a, b}).get()));  // only another weak set

  // Dead entries at the same address count as the same.
  b = nullptr;
  EXPECT_TRUE(ab->isEqual(ba.get()));
}

TEST(HBWeakSet, HashIsRecomputedAfterDeadEntriesAreDropped) {
  Ref<NSObject> a = NSObject::alloc(), b = NSObject::alloc();
  Ref<HBWeakSet> set = HBWeakSet::of({a, b});
  const uint64_t before = set->hash();
  b = nullptr;
  EXPECT_EQ(set->hash(), before);  // dead entries still count until dropped
  ASSERT_TRUE(set->removeDeletedElements());
  EXPECT_EQ(set->hash(), HBWeakSet::of({a})->hash());
}

TEST(HBWeakSet, RemovingDeletedElementsWhileEnumeratingRaises) {
  Ref<NSObject> a = NSObject::alloc(), b = NSObject::alloc();
  Ref<HBWeakSet> set = HBWeakSet::of({a, b});
  EXPECT_EQ(HB::Testing::raisedName([&] {
              set->enumerateObjectsUsingBlock([&](const Id&, bool&) { set->removeDeletedElements(); });
            }),
            NSGenericException);
  EXPECT_EQ(HB::Testing::raisedName([&] {
              for (const Id& member : *set) {
                (void)member;
                set->removeDeletedElements();
              }
            }),
            NSGenericException);
  // A new enumeration starts afresh.
  EXPECT_EQ(blockMembers(set).size(), 2u);
}

TEST(HBWeakSet, MembersDyingMidEnumerationAreSkipped) {
  for (bool blockForm : {true, false}) {
    SCOPED_TRACE(blockForm ? "block" : "range-for");
    Ref<NSObject> a = NSObject::alloc(), b = NSObject::alloc();
    Ref<HBWeakSet> set = HBWeakSet::of({a, b});
    int visits = 0;
    const auto visit = [&](const Id& member) {
      ++visits;
      // Drop the other member (table order is unspecified) and this one's outside reference.
      (member == a ? b : a) = nullptr;
      (member == a ? a : b) = nullptr;
      EXPECT_TRUE(member);  // still alive through the enumeration's reference
    };
    if (blockForm) {
      set->enumerateObjectsUsingBlock([&](const Id& member, bool&) { visit(member); });
    } else {
      for (const Id& member : *set) visit(member);
    }
    EXPECT_EQ(visits, 1);
    EXPECT_EQ(set->count(), 2u);
    EXPECT_TRUE(set->removeDeletedElements());
    EXPECT_EQ(set->count(), 0u);
  }
}

TEST(HBWeakSet, StopEndsTheBlockEnumeration) {
  Ref<NSObject> a = NSObject::alloc(), b = NSObject::alloc();
  int calls = 0;
  HBWeakSet::of({a, b})->enumerateObjectsUsingBlock([&](const Id&, bool& stop) { ++calls, stop = true; });
  EXPECT_EQ(calls, 1);
}

TEST(HBWeakSet, CopiesAndWeakCopies) {
  Ref<NSObject> a = NSObject::alloc(), b = NSObject::alloc();
  Ref<NSSet> strong = NSSet::of({a, b});
  Ref<HBWeakSet> weak = strong->copyWeak();
  ASSERT_TRUE(weak);
  EXPECT_EQ(weak->count(), 2u);
  EXPECT_EQ(weak->member(a), Id(a));
  EXPECT_EQ(weak->copy(), Id(weak));
  EXPECT_EQ(weak->copyWeak(), weak);

  // A mutable copy is an ordinary, strong set of the live members.
  Id mutableCopy = weak->mutableCopy();
  strong = nullptr;
  b = nullptr;
  EXPECT_EQ(NS::count(mutableCopy), 2u);
  EXPECT_EQ(weak->count(), 2u);
  EXPECT_TRUE(weak->member(a));
}

TEST(HBWeakSet, DoesNotKeepMembersAlive) {
  Ref<HBWeakSet> set;
  WeakRef<NSObject> probe;
  {
    Ref<NSObject> a = NSObject::alloc();
    probe = a;
    set = HBWeakSet::setWithObject(a);
  }
  EXPECT_FALSE(probe.lock());
  EXPECT_EQ(set->count(), 1u);
  EXPECT_FALSE(set->anyObject());
  EXPECT_TRUE(loopMembers(set).empty());
}

}  // namespace
