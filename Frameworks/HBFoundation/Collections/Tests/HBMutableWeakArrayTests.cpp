// HBMutableWeakArray: dead slots read as NSNull until compacted, live-only enumeration with
// its mutation check, and the platform's array operations working through the primitives.
#include "HBFoundation/Collections/HBMutableWeakArray.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

std::vector<Id> loopElements(const Ref<HBMutableWeakArray>& array) {
  std::vector<Id> elements;
  for (const Id& element : *array) elements.push_back(element);
  return elements;
}

// a, b, c held by the fixture; the array holds them weakly.
class HBMutableWeakArrayTest : public testing::Test {
protected:
  Ref<NSObject> a = NSObject::alloc(), b = NSObject::alloc(), c = NSObject::alloc();
  Ref<HBMutableWeakArray> array = HBMutableWeakArray::arrayWithArray(NSArray::of({a, b, c}));
};

TEST_F(HBMutableWeakArrayTest, DeadSlotReadsAsNullUntilCompacted) {
  b = nullptr;
  EXPECT_EQ(array->count(), 3u);
  EXPECT_EQ(array->objectAtIndex(1), Id(NSNull::null()));
  EXPECT_EQ(loopElements(array), (std::vector<Id>{a, c}));
  EXPECT_EQ(array->allObjects()->vector(), (std::vector<Id>{a, c}));
  // Operations over the primitives see NSNull in the dead slot.
  EXPECT_TRUE(array->containsObject(NSNull::null()));
  EXPECT_EQ(array->indexOfObjectIdenticalTo(c), 2u);
  EXPECT_EQ(array->vector(), (std::vector<Id>{a, NSNull::null(), c}));

  array->compact();
  EXPECT_EQ(array->count(), 2u);
  EXPECT_EQ(array->vector(), (std::vector<Id>{a, c}));
}

TEST_F(HBMutableWeakArrayTest, ElementsDyingMidLoopAreSkippedAndTheCurrentOneStaysAlive) {
  const NSObject* first = a.get();
  std::vector<const NSObject*> seen;
  for (const Id& element : *array) {
    if (element.get() == first) {
      a = nullptr;  // the loop variable still holds it
      b = nullptr;  // not reached yet: skipped
      EXPECT_EQ(element->class_(), NSObject::classObject());
    }
    seen.push_back(element.get());
  }
  EXPECT_EQ(seen, (std::vector<const NSObject*>{first, c.get()}));
  EXPECT_EQ(array->count(), 3u);
  EXPECT_EQ(array->allObjects()->vector(), std::vector<Id>{c});
}

TEST_F(HBMutableWeakArrayTest, HoldsElementsWeaklyAndAllowsRepeats) {
  WeakRef<NSObject> probe = a;
  array->addObject(a);
  EXPECT_EQ(array->count(), 4u);
  a = nullptr;
  EXPECT_FALSE(probe.lock());
  EXPECT_EQ(array->allObjects()->vector(), (std::vector<Id>{b, c}));
  array->compact();
  EXPECT_EQ(array->count(), 2u);
}

TEST_F(HBMutableWeakArrayTest, MutatingDuringRangeForRaises) {
  const struct {
    const char* name;
    std::function<void(HBMutableWeakArray*)> mutate;
  } rows[] = {
      {"add", [&](HBMutableWeakArray* x) { x->addObject(a); }},
      {"insert", [&](HBMutableWeakArray* x) { x->insertObjectAtIndex(a, 0); }},
      {"replace", [&](HBMutableWeakArray* x) { x->replaceObjectAtIndexWithObject(0, b); }},
      {"removeAtIndex", [](HBMutableWeakArray* x) { x->removeObjectAtIndex(0); }},
      {"removeLast", [](HBMutableWeakArray* x) { x->removeLastObject(); }},
      {"compact", [](HBMutableWeakArray* x) { x->compact(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<HBMutableWeakArray> list = HBMutableWeakArray::arrayWithArray(NSArray::of({a, b, c}));
    EXPECT_EQ(HB::Testing::raisedName([&] {
                for (const Id& element : *list) {
                  (void)element;
                  row.mutate(list.get());
                }
              }),
              NSGenericException);
  }
  // Reading does not count as mutating, and a new loop starts afresh.
  int seen = 0;
  for (const Id& element : *array) seen += array->indexOfObjectIdenticalTo(element) != NSArray::kNotFound;
  EXPECT_EQ(seen, 3);
}

TEST_F(HBMutableWeakArrayTest, PlatformOperationsGoThroughThePrimitives) {
  array->removeObjectIdenticalTo(b);
  EXPECT_EQ(array->vector(), (std::vector<Id>{a, c}));
  array->exchangeObjectAtIndexWithObjectAtIndex(0, 1);
  EXPECT_EQ(array->vector(), (std::vector<Id>{c, a}));
  array->addObjectsFromArray(NSArray::of({b}));
  EXPECT_EQ(array->vector(), (std::vector<Id>{c, a, b}));
  array->setArray(NSArray::of({b, a}));
  EXPECT_EQ(array->vector(), (std::vector<Id>{b, a}));

  Id copy = array->copy();
  array->removeAllObjects();
  EXPECT_EQ(array->count(), 0u);
  EXPECT_EQ(NS::count(copy), 2u);  // an ordinary, strong array
  EXPECT_EQ(HB::Testing::raisedName([&] { array->removeLastObject(); }), NSRangeException);
}

TEST_F(HBMutableWeakArrayTest, RangeAndNilChecks) {
  EXPECT_EQ(HB::Testing::raisedName([&] { array->objectAtIndex(3); }), NSRangeException);
  EXPECT_EQ(HB::Testing::raisedName([&] { array->insertObjectAtIndex(a, 4); }), NSRangeException);
  EXPECT_EQ(HB::Testing::raisedName([&] { array->removeObjectAtIndex(3); }), NSRangeException);
  EXPECT_EQ(HB::Testing::raisedName([&] { array->addObject(nullptr); }), NSInvalidArgumentException);
  EXPECT_EQ(array->count(), 3u);
}

// Plain arrays compare their storage in place; a weak array must still be compared through its
// primitives, whichever side it is on, so its dead slot counts as NSNull.
TEST_F(HBMutableWeakArrayTest, EqualityWithPlainArraysGoesThroughPrimitives) {
  {
    const Ref<NSArray> plain = NSArray::of({a, b, c});
    EXPECT_TRUE(plain->isEqual(array.get()));
    EXPECT_TRUE(array->isEqual(plain.get()));
    EXPECT_TRUE(NSMutableArray::arrayWithArray(plain)->isEqualToArray(array));
    EXPECT_EQ(array->hash(), plain->hash());
  }
  b = nullptr;  // the plain array above no longer keeps it
  const Ref<NSArray> other = NSArray::of({a, a, c});
  EXPECT_FALSE(other->isEqual(array.get()));
  EXPECT_FALSE(array->isEqual(other.get()));
  const Ref<NSArray> withNull = NSArray::of({a, NSNull::null(), c});
  EXPECT_TRUE(withNull->isEqual(array.get()));
  EXPECT_TRUE(withNull->isEqualToArray(array));
  EXPECT_EQ(withNull->hash(), array->hash());  // the dead slot hashes as the NSNull it reads as
  EXPECT_EQ(array->indexOfObject(NSNull::null()), 1u);
  EXPECT_EQ(withNull->indexOfObject(c), 2u);
}

TEST(HBMutableWeakArray, StartsEmpty) {
  EXPECT_EQ(HBMutableWeakArray::array()->count(), 0u);
  EXPECT_EQ(HBMutableWeakArray::arrayWithCapacity(2)->count(), 0u);
  EXPECT_TRUE(HBMutableWeakArray::arrayWithArray(nullptr)->allObjects()->vector().empty());
}

}  // namespace
