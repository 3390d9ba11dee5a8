// The block family (all, any, match, count, select, partition, map) on arrays, sets and
// dictionaries: empty collections, lazy results that are copies of the receiver, and nils.
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"

#include <gtest/gtest.h>

namespace {

Id number(int value) { return NS::box(value); }
// Lambdas, not functions: HB::FunctionRef refers to a callable object.
const auto isEven = [](const Id& x) { return x.as<NSNumber>()->longLongValue() % 2 == 0; };
const auto never = [](const Id&) { return false; };
const auto always = [](const Id&) { return true; };

TEST(NSCollectionBlockOperations, EmptyCollectionsAnswerTheNeutralResults) {
  int calls = 0;
  auto counting = [&](const Id&) { return ++calls, true; };
  Ref<NSArray> array = NSArray::array();
  Ref<NSSet> set = NSSet::set();
  Ref<NSDictionary> dictionary = NSDictionary::dictionary();
  EXPECT_TRUE(array->all(counting));
  EXPECT_TRUE(set->all(counting));
  EXPECT_TRUE(dictionary->all(counting));
  EXPECT_FALSE(array->any(counting));
  EXPECT_FALSE(set->any(counting));
  EXPECT_FALSE(dictionary->any(counting));
  EXPECT_FALSE(array->match(counting));
  EXPECT_FALSE(set->match(counting));
  EXPECT_FALSE(dictionary->match(counting));
  EXPECT_EQ(set->count_(counting), 0u);
  EXPECT_EQ(calls, 0);
}

TEST(NSCollectionBlockOperations, AllAndAnyStopAtTheDecidingElement) {
  Ref<NSArray> array = NSArray::of({number(2), number(3), number(4)});
  int calls = 0;
  EXPECT_FALSE(array->all([&](const Id& x) { return ++calls, isEven(x); }));
  EXPECT_EQ(calls, 2);
  calls = 0;
  EXPECT_TRUE(array->any([&](const Id& x) { return ++calls, !isEven(x); }));
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(NS::isEqual(array->match([](const Id& x) { return !isEven(x); }), number(3)));
  EXPECT_TRUE(NS::isEqual(array->match(isEven), number(2)));  // the first in index order
}

TEST(NSCollectionBlockOperations, ArraySelectIsACopyWhenAllPassAndEmptyWhenNone) {
  Ref<NSArray> array = NSArray::of({number(1), number(2), number(3), number(4)});
  EXPECT_EQ(array->select(always), array);  // an immutable array's copy is itself
  EXPECT_EQ(array->select(never)->count(), 0u);
  EXPECT_TRUE(array->select(isEven)->isEqualToArray(NSArray::of({number(2), number(4)})));

  Ref<NSMutableArray> mutableArray = NSMutableArray::arrayWithArray(array);
  Ref<NSArray> copy = mutableArray->select(always);
  EXPECT_NE(copy, Ref<NSArray>(mutableArray));
  EXPECT_TRUE(copy->isEqualToArray(array));
}

TEST(NSCollectionBlockOperations, ArrayMapReplacesNilByNullAndIsACopyWhenNothingChanges) {
  Ref<NSArray> array = NSArray::of({number(1), number(2), number(3)});
  const auto nilForTwo = [](const Id& x) { return NS::isEqual(x, NS::box(2)) ? Id() : x; };
  EXPECT_TRUE(array->map(nilForTwo)->isEqualToArray(NSArray::of({number(1), NSNull::null(), number(3)})));
  EXPECT_TRUE(array->mapWithoutNull(nilForTwo)->isEqualToArray(NSArray::of({number(1), number(3)})));
  EXPECT_EQ(array->map([](const Id& x) { return x; }), array);
  EXPECT_EQ(array->mapWithoutNull([](const Id& x) { return x; }), array);

  Ref<NSMutableSet> set = array->mapToSet([](const Id& x) { return isEven(x) ? Id() : Id(NS::box(0)); });
  EXPECT_EQ(set->count(), 1u);
}

TEST(NSCollectionBlockOperations, MapWithUniquingKeepsFirstOccurrences) {
  Ref<NSArray> array = NSArray::of({u"a"_qs, u"b"_qs, u"A"_qs, u"c"_qs});
  Ref<NSArray> mapped = array->mapWithUniquing([](const Id& x) {
    if (NS::isEqual(x, u"c"_qs)) return Id();
    return Id(NS::description(x).toLower());
  });
  EXPECT_TRUE(mapped->isEqualToArray(NSArray::of({u"a"_qs, u"b"_qs})));
  // Identical results for distinct elements: the receiver's copy.
  Ref<NSArray> distinct = NSArray::of({number(1), number(2)});
  EXPECT_EQ(distinct->mapWithUniquing([](const Id& x) { return x; }), distinct);
}

TEST(NSCollectionBlockOperations, ArrayPartitionWritesOnlyTheGivenSides) {
  Ref<NSArray> array = NSArray::of({number(1), number(2), number(3)});
  Ref<NSArray> matches, misses;
  array->partitionIntoMatchesMissesBlock(&matches, &misses, isEven);
  EXPECT_TRUE(matches->isEqualToArray(NSArray::of({number(2)})));
  EXPECT_TRUE(misses->isEqualToArray(NSArray::of({number(1), number(3)})));
  array->partitionIntoMatchesMissesBlock(nullptr, &misses, always);
  ASSERT_TRUE(misses);
  EXPECT_EQ(misses->count(), 0u);  // arrays: empty, not nil
}

TEST(NSCollectionBlockOperations, SetSelectAndPartitionGiveNilForEmptySides) {
  Ref<NSSet> set = NSSet::of({number(1), number(2), number(3)});
  EXPECT_FALSE(set->select(never));
  EXPECT_TRUE(NS::isEqual(set->select(isEven), NSSet::of({number(2)})));
  EXPECT_EQ(set->count_(isEven), 1u);

  Ref<NSMutableSet> matches = NSMutableSet::set(), misses;
  set->partitionIntoMatchesMissesBlock(&matches, &misses, always);
  EXPECT_EQ(NS::count(matches), 3u);
  EXPECT_FALSE(misses);
  set->partitionIntoMatchesMissesBlock(&matches, &misses, never);
  EXPECT_FALSE(matches);
  EXPECT_EQ(NS::count(misses), 3u);
}

TEST(NSCollectionBlockOperations, SetMapDropsNilAndIsACopyWhenNothingChanges) {
  Ref<NSSet> set = NSSet::of({number(1), number(2), number(3)});
  EXPECT_EQ(set->map([](const Id& x) { return x; }), set);
  Ref<NSSet> halved = set->map([](const Id& x) { return isEven(x) ? Id() : Id(NS::box(1)); });
  EXPECT_TRUE(NS::isEqual(halved, NSSet::of({number(1)})));
  EXPECT_TRUE(NS::isEqual(set->mapWithoutNull([](const Id&) { return Id(); }), NSSet::set()));
}

TEST(NSCollectionBlockOperations, DictionaryOperationsWorkOnTheValues) {
  Ref<NSDictionary> dictionary = NSDictionary::of({{number(1), number(10)}, {number(2), number(11)}});
  EXPECT_TRUE(dictionary->all([](const Id& v) { return NS::description(v).startsWith(u"1"_qs); }));
  EXPECT_TRUE(NS::isEqual(dictionary->match(isEven), number(10)));
  Ref<NSMutableArray> odd = dictionary->select([](const Id& v) { return !isEven(v); });
  EXPECT_TRUE(odd->isEqualToArray(NSArray::of({number(11)})));
  EXPECT_EQ(dictionary->select(never)->count(), 0u);
}

}  // namespace
