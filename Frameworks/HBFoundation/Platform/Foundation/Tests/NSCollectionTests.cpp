// Arrays, dictionaries and sets: element equality across boxed kinds, nil and range checks,
// copy semantics, lookups by QString and the descriptions.
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"

#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

namespace {

void expectRaises(const QString& name, const std::function<void()>& f) { EXPECT_EQ(HB::Testing::raisedName(f), name); }

TEST(NSCollection, ElementsCompareByValueAcrossBoxedKinds) {
  Ref<NSArray> a = NSArray::of({NS::box(1), u"x"_qs, NSArray::of({NS::box(2.0)})});
  Ref<NSArray> b = NSArray::of({NS::box(1.0), u"x"_qs, NSArray::of({NS::box(2)})});
  EXPECT_TRUE(NS::isEqual(a, b));
  EXPECT_EQ(a->hash(), b->hash());
  EXPECT_EQ(a->indexOfObject(NS::box(true)), 0u);  // @YES == @1
  EXPECT_EQ(a->indexOfObject(u"y"_qs), NSArray::kNotFound);
  EXPECT_EQ(a->indexOfObjectIdenticalTo(NS::box(1.0)), NSArray::kNotFound);

  Ref<NSSet> s = NSSet::of({NS::box(1), NS::box(1.0), NS::box(true), u"1"_qs});
  EXPECT_EQ(s->count(), 2u);  // the three numbers are one member; the string is another
  EXPECT_TRUE(s->containsObject(NS::box(uint64_t(1))));

  Ref<NSDictionary> d = NSDictionary::of({{NS::box(1), u"one"_qs}, {u"k"_qs, NS::box(2)}});
  EXPECT_EQ(NS::description(d->objectForKey(NS::box(1.0))), u"one"_qs);
  EXPECT_TRUE(NS::isEqual(d->objectForKey(u"k"_qs), NS::box(2)));  // QString lookup, no boxing
  EXPECT_FALSE(d->objectForKey(QString()));
  EXPECT_TRUE(NS::isEqual(d, NSDictionary::of({{u"k"_qs, NS::box(2.0)}, {NS::box(true), u"one"_qs}})));
}

// Collections are the keys of caches (formatters by type and options): equal ones must hash
// alike whatever their class or order of building, and keys that differ in one element or entry
// should not all land on one hash.
TEST(NSCollection, HashFollowsTheContents) {
  const auto options = [](const QString& decimals) {
    return NSDictionary::of({{Id(u"numberOfDecimals"_qs), Id(decimals)}, {Id(u"trailingZeros"_qs), Id(u"show"_qs)}});
  };
  const Ref<NSMutableDictionary> built = NSMutableDictionary::dictionary();
  built->setObjectForKey(u"show"_qs, u"trailingZeros"_qs);
  built->setObjectForKey(u"2"_qs, u"numberOfDecimals"_qs);
  EXPECT_EQ(built->hash(), options(u"2"_qs)->hash());
  const Ref<NSMutableArray> key = NSMutableArray::array();
  key->addObject(u"double"_qs);
  key->addObject(built);
  EXPECT_EQ(key->hash(), NSArray::of({u"double"_qs, options(u"2"_qs)})->hash());

  struct Row {
    const char* why;
    Ref<NSObject> a, b;
  };
  const Row differing[] = {
      {"one option value", NSArray::of({u"double"_qs, options(u"2"_qs)}), NSArray::of({u"double"_qs, options(u"3"_qs)})},
      {"the type", NSArray::of({u"double"_qs, options(u"2"_qs)}), NSArray::of({u"integer"_qs, options(u"2"_qs)})},
      {"the order of elements", NSArray::of({NS::box(1), NS::box(2)}), NSArray::of({NS::box(2), NS::box(1)})},
      {"a value under another key", NSDictionary::of({{u"a"_qs, NS::box(1)}, {u"b"_qs, NS::box(2)}}),
       NSDictionary::of({{u"a"_qs, NS::box(2)}, {u"b"_qs, NS::box(1)}})},
  };
  for (const Row& row : differing) {
    SCOPED_TRACE(row.why);
    EXPECT_FALSE(NS::isEqual(row.a, row.b));
    EXPECT_NE(row.a->hash(), row.b->hash());
  }

  // A collection holding itself: the walk stops at the nesting limit.
  const Ref<NSMutableArray> loop = NSMutableArray::arrayWithArray(NSArray::of({NS::box(1)}));
  loop->addObject(loop);
  EXPECT_EQ(loop->hash(), loop->hash());
  loop->removeLastObject();  // no cycle left behind for the leak checks
}

TEST(NSCollection, NilElementsAndBadIndexesRaise) {
  expectRaises(NSInvalidArgumentException, [] { NSArray::of({NS::box(1), Id()}); });
  expectRaises(NSInvalidArgumentException, [] { NSMutableArray::array()->addObject(nullptr); });
  expectRaises(NSInvalidArgumentException, [] { NSMutableDictionary::dictionary()->setObjectForKey(nullptr, u"k"_qs); });
  expectRaises(NSInvalidArgumentException, [] { NSMutableDictionary::dictionary()->setObjectForKey(u"v"_qs, nullptr); });
  expectRaises(NSInvalidArgumentException, [] { NSMutableSet::set()->addObject(nullptr); });
  expectRaises(NSRangeException, [] { NSArray::array()->objectAtIndex(0); });
  expectRaises(NSRangeException, [] { NSMutableArray::array()->removeLastObject(); });
  expectRaises(NSRangeException, [] { NSMutableArray::array()->insertObjectAtIndex(u"x"_qs, 1); });
  expectRaises(NSRangeException, [] { NSArray::of({NS::box(1)})->subarrayWithRange(1, 1); });
  EXPECT_EQ(NSArray::of({NS::box(1)})->subarrayWithRange(1, 0)->count(), 0u);
  EXPECT_FALSE(NSArray::array()->firstObject());
  EXPECT_EQ(NS::count(nullptr), 0u);
  EXPECT_EQ(NS::count(u"x"_qs), 1u);
}

TEST(NSCollection, CopiesAreSnapshotsAndKeysAreCopied) {
  Ref<NSMutableArray> m = NSMutableArray::array();
  m->addObject(u"a"_qs);
  Id snapshot = m->copy();
  m->addObject(u"b"_qs);
  EXPECT_EQ(NS::count(snapshot), 1u);
  EXPECT_FALSE(snapshot->isKindOfClass(NSMutableArray::classObject()));
  Ref<NSArray> immutable = NSArray::of({u"a"_qs});
  EXPECT_EQ(immutable->copy(), Id(immutable));
  EXPECT_TRUE(immutable->mutableCopy()->isKindOfClass(NSMutableArray::classObject()));

  // A mutable key changed after insertion does not change the dictionary's key.
  Ref<NSMutableString> key = NSMutableString::stringWithString(u"k"_qs);
  Ref<NSMutableDictionary> d = NSMutableDictionary::dictionary();
  d->setObjectForKey(NS::box(1), key);
  key->appendString(u"2"_qs);
  EXPECT_TRUE(d->objectForKey(u"k"_qs));
  EXPECT_FALSE(d->objectForKey(u"k2"_qs));

  // Operations with the receiver as argument.
  m->addObjectsFromArray(m);
  EXPECT_EQ(m->count(), 4u);
  d->setDictionary(d);
  EXPECT_EQ(d->count(), 1u);
  Ref<NSMutableSet> s = NSMutableSet::setWithSet(NSSet::of({NS::box(1), NS::box(2)}));
  s->minusSet(s);
  EXPECT_EQ(s->count(), 0u);
}

TEST(NSCollection, MutationsKeepOrderAndRemoveEveryEqualElement) {
  Ref<NSMutableArray> m = NSMutableArray::arrayWithArray(NSArray::of({NS::box(3), NS::box(1), NS::box(2), NS::box(1.0)}));
  m->removeObject(NS::box(true));
  EXPECT_TRUE(NS::isEqual(m, NSArray::of({NS::box(3), NS::box(2)})));
  m->insertObjectAtIndex(NS::box(9), 1);
  m->exchangeObjectAtIndexWithObjectAtIndex(0, 2);
  EXPECT_EQ(m->componentsJoinedByString(u","_qs), u"2,9,3"_qs);
  // A stable sort: equal keys keep their order.
  Ref<NSArray> pairs = NSArray::of({u"b1"_qs, u"a1"_qs, u"b2"_qs, u"a2"_qs});
  Ref<NSArray> sorted = pairs->sortedArrayUsingComparator([](const Id& x, const Id& y) {
    return NS::unbox<QString>(x).left(1).compare(NS::unbox<QString>(y).left(1)) < 0   ? NSOrderedAscending
           : NS::unbox<QString>(x).left(1) == NS::unbox<QString>(y).left(1) ? NSOrderedSame
                                                                              : NSOrderedDescending;
  });
  EXPECT_EQ(sorted->componentsJoinedByString(u" "_qs), u"a1 a2 b1 b2"_qs);
  Ref<NSMutableSet> s = NSMutableSet::setWithSet(NSSet::of({NS::box(1), NS::box(2), NS::box(3)}));
  s->intersectSet(NSSet::of({NS::box(2.0), NS::box(3), NS::box(4)}));
  EXPECT_TRUE(NS::isEqual(s, NSSet::of({NS::box(2), NS::box(3)})));
  EXPECT_TRUE(NSSet::of({NS::box(2)})->isSubsetOfSet(s));
  EXPECT_FALSE(NSSet::of({NS::box(2)})->intersectsSet(NSSet::set()));
}

TEST(NSCollection, DescriptionsFollowThePlatformLayout) {
  // The own description() of arrays and sets is their HBExtensions log form (tested there);
  // arrays and sets nested in dictionaries keep the platform layout.
  // A nested collection's text starts with its own indent, after "key = " or the element's.
  EXPECT_EQ(NSDictionary::of({{u"s"_qs, NSSet::of({NSArray::of({NS::box(1), u"two words"_qs, NSNull::null()})})}})->description(),
            u"{\n    s =     {(\n                (\n            1,\n            \"two words\",\n            <null>\n        )\n    )};\n}"_qs);
  EXPECT_EQ(NSDictionary::of({{u"b"_qs, NSArray::of({u"x"_qs})}, {u"a"_qs, NS::box(1)}})->description(),
            u"{\n    a = 1;\n    b =     (\n        x\n    );\n}"_qs);
  EXPECT_EQ(NSDictionary::of({{NS::box(1), NSDictionary::of({{NS::box(2), NS::box(3)}})}})->description(),
            u"{\n    1 =     {\n        2 = 3;\n    };\n}"_qs);
  EXPECT_EQ(NSDictionary::of({{u"k"_qs, NSArray::of({NSArray::of({NS::box(1)}), NS::box(2)})}})->description(),
            u"{\n    k =     (\n                (\n            1\n        ),\n        2\n    );\n}"_qs);
  EXPECT_EQ(NSDictionary::of({{u"e"_qs, NSDictionary::dictionary()}, {u"f"_qs, NSArray::array()}})->description(),
            u"{\n    e =     {\n    };\n    f =     (\n    );\n}"_qs);
}

}  // namespace
