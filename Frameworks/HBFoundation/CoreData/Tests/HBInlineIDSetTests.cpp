// HB::InlineIDSet: places filled without gaps, the overflow only while the places are full,
// erasing with refill, and enumerate-and-clear that keeps what the function adds.
#include "HBFoundation/CoreData/HBInlineIDSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

std::vector<Id> makeObjects(int count) {
  std::vector<Id> objects;
  for (int i = 0; i < count; ++i) objects.push_back(NSObject::alloc());
  return objects;
}

std::vector<NSObject*> members(const HB::InlineIDSet<6>& set) {
  std::vector<NSObject*> seen;
  set.enumerate([&](NSObject* o) { seen.push_back(o); });
  return seen;
}

TEST(HBInlineIDSet, ErasingASecondPlaceShiftsTheRestDown) {
  const std::vector<Id> objects = makeObjects(6);
  HB::InlineIDSet<6> set;
  for (const Id& o : objects) set.insert(o.get());
  set.insert(objects[3].get());  // held once
  EXPECT_EQ(set.size(), 6u);
  EXPECT_FALSE(set.hasOverflow());
  set.erase(objects[1].get());
  EXPECT_EQ(members(set), (std::vector<NSObject*>{objects[0].get(), objects[2].get(), objects[3].get(),
                                                  objects[4].get(), objects[5].get()}));
  set.insert(objects[1].get());  // the emptied last place takes it, no overflow
  EXPECT_FALSE(set.hasOverflow());
  EXPECT_EQ(members(set).back(), objects[1].get());
}

TEST(HBInlineIDSet, ErasingAPlaceRefillsItFromTheOverflow) {
  const std::vector<Id> objects = makeObjects(8);
  HB::InlineIDSet<6> set;
  for (const Id& o : objects) set.insert(o.get());
  EXPECT_TRUE(set.hasOverflow());
  EXPECT_EQ(set.size(), 8u);
  set.erase(objects[2].get());
  EXPECT_EQ(set.size(), 7u);
  EXPECT_TRUE(set.hasOverflow());
  std::vector<NSObject*> seen = members(set);
  EXPECT_EQ(seen.size(), 7u);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_FALSE(set.contains(objects[2].get()));
  set.erase(objects[0].get());  // the overflow's last object moves into the places
  EXPECT_FALSE(set.hasOverflow());
  EXPECT_EQ(set.size(), 6u);
}

TEST(HBInlineIDSet, ErasingTheOverflowsLastObjectFreesIt) {
  const std::vector<Id> objects = makeObjects(7);
  HB::InlineIDSet<6> set;
  for (const Id& o : objects) set.insert(o.get());
  ASSERT_TRUE(set.hasOverflow());
  set.erase(objects[6].get());
  EXPECT_FALSE(set.hasOverflow());
  EXPECT_EQ(set.size(), 6u);
  set.erase(objects[6].get());  // absent: nothing
  EXPECT_EQ(set.size(), 6u);
}

TEST(HBInlineIDSet, EnumerateAndClearKeepsWhatTheFunctionInserts) {
  const std::vector<Id> objects = makeObjects(9);
  const Id added = NSObject::alloc();
  HB::InlineIDSet<6> set;
  for (const Id& o : objects) set.insert(o.get());
  std::vector<NSObject*> visited;
  set.enumerateAndClear([&](NSObject* o) {
    visited.push_back(o);
    set.insert(added.get());
  });
  EXPECT_EQ(visited.size(), 9u);
  // The overflow's objects first, then the places in order.
  EXPECT_EQ(std::vector<NSObject*>(visited.end() - 6, visited.end()),
            (std::vector<NSObject*>{objects[0].get(), objects[1].get(), objects[2].get(), objects[3].get(),
                                    objects[4].get(), objects[5].get()}));
  EXPECT_EQ(members(set), (std::vector<NSObject*>{added.get()}));
}

TEST(HBInlineIDSet, HoldsItsObjectsStrongly) {
  WeakRef<NSObject> weak;
  HB::InlineIDSet<6> set;
  {
    const std::vector<Id> objects = makeObjects(7);
    weak = objects[6].get();
    for (const Id& o : objects) set.insert(o.get());
  }
  EXPECT_TRUE(weak.lock());
  set.clear();
  EXPECT_FALSE(weak.lock());
  EXPECT_TRUE(set.empty());
}

}  // namespace
