// NSDictionary(HBExtensions) and NSMutableDictionary(HBExtensions): mapping, deep copies,
// merging, form and separated text, derived dictionaries and when they are the receiver.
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

#include <QStringList>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint64_t kASCII = 1, kUTF8 = 4, kLatin1 = 5;

Id number(int value) { return NS::box(value); }

Ref<NSDictionary> dict(std::initializer_list<std::pair<Id, Id>> entries) { return NSDictionary::of(entries); }

Ref<NSMutableDictionary> mutableDict(std::initializer_list<std::pair<Id, Id>> entries) {
  return NSMutableDictionary::dictionaryWithDictionary(NSDictionary::of(entries));
}

bool same(const Id& a, const Id& b) { return NS::isEqual(a, b); }

// MARK: map

TEST(NSDictionaryHBExtensions, MapReplacesKeysAndValuesAndNilValuesLeaveNoEntry) {
  const Ref<NSDictionary> source = dict({{u"a"_qs, number(1)}, {u"b"_qs, number(2)}, {u"c"_qs, number(3)}});
  const Ref<NSMutableDictionary> mapped = source->map([](Id& key, Id& value) {
    key = NS::description(key).toUpper();
    const int n = value.as<NSNumber>()->intValue();
    value = n == 2 ? Id() : number(n * 10);
  });
  EXPECT_TRUE(same(mapped, dict({{u"A"_qs, number(10)}, {u"C"_qs, number(30)}})));
  EXPECT_EQ(source->count(), 3u);  // the receiver stays
}

TEST(NSDictionaryHBExtensions, MapOfKeysThatMeetFollowsEnumerationOrder) {
  // "x" and "y" both become "k"; "y"'s value becomes nil. Which wins depends on which comes
  // later, so the order is recorded and the expectation follows it.
  const Ref<NSDictionary> source = dict({{u"x"_qs, number(1)}, {u"y"_qs, number(2)}, {u"z"_qs, number(3)}});
  QStringList order;
  const Ref<NSMutableDictionary> mapped = source->map([&](Id& key, Id& value) {
    order << NS::description(key);
    if (NS::description(key) == u"z"_qs) return;
    if (NS::description(key) == u"y"_qs) value = nullptr;
    key = u"k"_qs;
  });
  ASSERT_EQ(order.size(), 3);
  const bool xBeforeY = order.indexOf(u"x"_qs) < order.indexOf(u"y"_qs);
  // x first: y's nil removes x's entry. y first: nothing to remove, x's entry stays.
  EXPECT_TRUE(same(mapped, xBeforeY ? dict({{u"z"_qs, number(3)}})
                                    : dict({{u"z"_qs, number(3)}, {u"k"_qs, number(1)}})));
}

TEST(NSDictionaryHBExtensions, MapToANilKeyRaises) {
  const Ref<NSDictionary> source = dict({{u"a"_qs, number(1)}});
  EXPECT_EQ(HB::Testing::raisedName([&] { source->map([](Id& key, Id&) { key = nullptr; }); }),
            NSInvalidArgumentException.string());
}

// MARK: Deep copies and merging

TEST(NSDictionaryHBExtensions, DeepMutableCopyIsMutableAtEveryLevelAndIndependent) {
  const Ref<NSObject> plain = NSObject::alloc();  // adopts no copying protocol: kept as it is
  const Ref<NSDictionary> source = dict({{u"list"_qs, NSArray::of({u"a"_qs, u"b"_qs})},
                                         {u"nested"_qs, dict({{u"inner"_qs, NSArray::of({u"c"_qs})}})},
                                         {u"plain"_qs, plain}});
  const Ref<NSMutableDictionary> copy = source->deepMutableCopy();
  ASSERT_TRUE(copy);
  EXPECT_TRUE(same(copy, source));
  EXPECT_EQ(copy->objectForKey(u"plain"_qs), Id(plain));

  const Ref<NSMutableArray> list = copy->objectForKey(u"list"_qs).as<NSMutableArray>();
  const Ref<NSMutableDictionary> nested = copy->objectForKey(u"nested"_qs).as<NSMutableDictionary>();
  ASSERT_TRUE(list && nested);
  const Ref<NSMutableArray> inner = nested->objectForKey(u"inner"_qs).as<NSMutableArray>();
  ASSERT_TRUE(inner);
  EXPECT_TRUE(same(list->objectAtIndex(0), u"a"_qs));

  list->addObject(u"added"_qs);
  inner->removeAllObjects();
  nested->setObjectForKey(number(1), u"new"_qs);
  copy->removeObjectForKey(u"plain"_qs);
  EXPECT_EQ(source->objectForKey(u"list"_qs).as<NSArray>()->count(), 2u);
  const Ref<NSDictionary> sourceNested = source->objectForKey(u"nested"_qs).as<NSDictionary>();
  EXPECT_EQ(sourceNested->count(), 1u);
  EXPECT_EQ(sourceNested->objectForKey(u"inner"_qs).as<NSArray>()->count(), 1u);
  EXPECT_TRUE(source->objectForKey(u"plain"_qs));
}

TEST(NSDictionaryHBExtensions, DictionariesInsideArraysAreDeepCopiedToo) {
  const Ref<NSArray> source = NSArray::of({dict({{u"k"_qs, NSArray::of({number(1)})}})});
  const Ref<NSMutableArray> copy = source->deepMutableCopy();
  const Ref<NSMutableDictionary> element = copy->objectAtIndex(0).as<NSMutableDictionary>();
  ASSERT_TRUE(element);
  EXPECT_TRUE(element->objectForKey(u"k"_qs).as<NSMutableArray>());
}

TEST(NSMutableDictionaryHBExtensions, MergeCombinesNestedDictionariesAndKeepsTheReceiversShape) {
  struct Row {
    const char* name;
    Ref<NSMutableDictionary> receiver;
    Ref<NSDictionary> merged;
    Ref<NSDictionary> expected;
  };
  const Row rows[] = {
      {"NestedDictionariesCombineAndPlainValuesReplace",
       mutableDict({{u"a"_qs, mutableDict({{u"y"_qs, number(3)}})}, {u"b"_qs, mutableDict({{u"z"_qs, number(4)}})}}),
       dict({{u"a"_qs, dict({{u"x"_qs, number(1)}})}, {u"b"_qs, number(2)}}),
       dict({{u"a"_qs, dict({{u"x"_qs, number(1)}, {u"y"_qs, number(3)}})}, {u"b"_qs, number(2)}})},
      {"ADictionaryNeverReplacesAPlainValue", mutableDict({{u"b"_qs, number(2)}}),
       dict({{u"b"_qs, dict({{u"z"_qs, number(5)}})}}), dict({{u"b"_qs, number(2)}})},
      {"AMissingKeyTakesTheDictionary", mutableDict({{u"a"_qs, number(1)}}), dict({{u"n"_qs, dict({{u"x"_qs, number(1)}})}}),
       dict({{u"a"_qs, number(1)}, {u"n"_qs, dict({{u"x"_qs, number(1)}})}})},
      {"NilChangesNothing", mutableDict({{u"a"_qs, number(1)}}), nullptr, dict({{u"a"_qs, number(1)}})},
      {"ThreeLevels", mutableDict({{u"a"_qs, mutableDict({{u"b"_qs, mutableDict({{u"c"_qs, number(1)}})}})}}),
       dict({{u"a"_qs, dict({{u"b"_qs, dict({{u"d"_qs, number(2)}})}})}}),
       dict({{u"a"_qs, dict({{u"b"_qs, dict({{u"c"_qs, number(1)}, {u"d"_qs, number(2)}})}})}})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.receiver->mergeWithDictionary(row.merged);
    EXPECT_TRUE(same(row.receiver, row.expected)) << row.receiver->description().toStdString();
  }
}

TEST(NSMutableDictionaryHBExtensions, MergedDictionariesAreCopiesThatLaterMergesMayChange) {
  const Ref<NSDictionary> first = dict({{u"n"_qs, dict({{u"x"_qs, number(1)}})}});
  const Ref<NSMutableDictionary> receiver = NSMutableDictionary::dictionary();
  receiver->mergeWithDictionary(first);
  receiver->mergeWithDictionary(dict({{u"n"_qs, dict({{u"y"_qs, number(2)}})}}));
  EXPECT_EQ(receiver->objectForKey(u"n"_qs).as<NSDictionary>()->count(), 2u);
  EXPECT_EQ(first->objectForKey(u"n"_qs).as<NSDictionary>()->count(), 1u);  // the argument stays
}

TEST(NSMutableDictionaryHBExtensions, MergingIntoAnImmutableNestedDictionaryAsserts) {
  const Ref<NSMutableDictionary> receiver = mutableDict({{u"a"_qs, dict({{u"y"_qs, number(3)}})}});
  EXPECT_EQ(HB::Testing::raisedName([&] { receiver->mergeWithDictionary(dict({{u"a"_qs, dict({{u"x"_qs, number(1)}})}})); }),
            NSInternalInconsistencyException.string());
}

TEST(NSMutableDictionaryHBExtensions, PopTakesTheEntryOut) {
  const Ref<NSMutableDictionary> d = mutableDict({{u"a"_qs, number(1)}, {u"b"_qs, number(2)}});
  EXPECT_TRUE(same(d->popObjectForKey(u"a"_qs), number(1)));
  EXPECT_TRUE(same(d, dict({{u"b"_qs, number(2)}})));
  EXPECT_FALSE(d->popObjectForKey(u"a"_qs));
  EXPECT_FALSE(d->popObjectForKey(nullptr));
  EXPECT_EQ(d->count(), 1u);
}

// MARK: Text

TEST(NSDictionaryHBExtensions, FormTextOfOneEntryEscapesForURLs) {
  struct Row {
    const char* name;
    QString key;
    Id value;
    uint64_t encoding;
    const char* form;
  };
  const Row rows[] = {
      {"PlainWords", u"name"_qs, u"value"_qs, kUTF8, "name=value"},
      {"SpaceAndPlus", u"a b"_qs, u"1+1"_qs, kUTF8, "a%20b=1%2B1"},
      // The reserved characters stay, so a value holding them reads ambiguously; callers
      // pass plain texts.
      {"ReservedStay", u"k"_qs, u"a&b=c/d?e;f:g@h$i,j"_qs, kUTF8, "k=a&b=c/d?e;f:g@h$i,j"},
      {"MarksStay", u"k"_qs, u"-_.!~*'()"_qs, kUTF8, "k=-_.!~*'()"},
      {"PercentHashAndQuotesEscaped", u"k"_qs, u"100% #1 \"q\" <t>"_qs, kUTF8, "k=100%25%20%231%20%22q%22%20%3Ct%3E"},
      {"UmlautInUTF8", u"k"_qs, u"ä"_qs, kUTF8, "k=%C3%A4"},
      {"UmlautInLatin1", u"k"_qs, u"ä"_qs, kLatin1, "k=%E4"},
      {"ASCII", u"k"_qs, u"a~z"_qs, kASCII, "k=a~z"},
      {"NumberByDescription", u"n"_qs, number(42), kUTF8, "n=42"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSDictionary> d = dict({{row.key, row.value}});
    EXPECT_EQ(d->formStringWithEncoding(row.encoding), QString::fromUtf8(row.form));
    EXPECT_EQ(d->queryStringWithEncoding(row.encoding), u'?' + QString::fromUtf8(row.form));
  }
}

TEST(NSDictionaryHBExtensions, FormTextJoinsEntriesAndIsEmptyForNone) {
  EXPECT_EQ(NSDictionary::dictionary()->queryStringWithEncoding(kUTF8), u""_qs);
  EXPECT_FALSE(NSDictionary::dictionary()->queryStringWithEncoding(kUTF8).isNull());
  EXPECT_EQ(NSDictionary::dictionary()->formStringWithEncoding(kUTF8), u""_qs);
  const QString form = dict({{u"a"_qs, u"1"_qs}, {u"b"_qs, u"2"_qs}, {u"c"_qs, u"3"_qs}})->formStringWithEncoding(kUTF8);
  QStringList pairs = form.split(u'&');
  pairs.sort();
  EXPECT_EQ(pairs, (QStringList{u"a=1"_qs, u"b=2"_qs, u"c=3"_qs}));
}

TEST(NSDictionaryHBExtensions, FormTextRefusesNonStringKeysAndUnwritableTexts) {
  EXPECT_EQ(HB::Testing::raisedName([] { dict({{number(1), u"v"_qs}})->formStringWithEncoding(kUTF8); }),
            NSInvalidArgumentException.string());
  EXPECT_EQ(HB::Testing::raisedName([] { dict({{u"k"_qs, u"ä"_qs}})->formStringWithEncoding(kASCII); }),
            NSInvalidArgumentException.string());
  EXPECT_EQ(HB::Testing::raisedName([] { dict({{u"k"_qs, u"v"_qs}})->formStringWithEncoding(10); }),
            NSInvalidArgumentException.string());
}

TEST(NSDictionaryHBExtensions, SeparatedTextEndsWithTheDataSeparator) {
  EXPECT_EQ(dict({{u"k"_qs, NSArray::of({u"a"_qs, u"b"_qs})}})->stringWithKeyValueSeparatorDataSeparator(u"="_qs, u";"_qs),
            u"k=a;k=b;"_qs);
  EXPECT_EQ(dict({{u"k"_qs, u"v"_qs}})->stringWithKeyValueSeparatorDataSeparator(u": "_qs, u"\n"_qs), u"k: v\n"_qs);
  EXPECT_EQ(dict({{u"k"_qs, NSArray::array()}})->stringWithKeyValueSeparatorDataSeparator(u"="_qs, u";"_qs), u""_qs);
  EXPECT_EQ(NSDictionary::dictionary()->stringWithKeyValueSeparatorDataSeparator(u"="_qs, u";"_qs), u""_qs);
  // Two entries in either order.
  const QString two = dict({{u"a"_qs, u"1"_qs}, {u"b"_qs, u"2"_qs}})->stringWithKeyValueSeparatorDataSeparator(u"="_qs, u";"_qs);
  EXPECT_TRUE(two == u"a=1;b=2;"_qs || two == u"b=2;a=1;"_qs) << two.toStdString();
  EXPECT_EQ(HB::Testing::raisedName([] {
              dict({{u"k"_qs, NSArray::of({number(1)})}})->stringWithKeyValueSeparatorDataSeparator(u"="_qs, u";"_qs);
            }),
            NSInvalidArgumentException.string());
}

// MARK: Derived dictionaries

TEST(NSDictionaryHBExtensions, UnchangedResultsAreTheReceiverItself) {
  const Ref<NSDictionary> d = dict({{u"a"_qs, number(1)}, {u"nested"_qs, NSArray::of({NSNull::null()})}});
  EXPECT_EQ(d->dictionaryByRemovingNull(), d);  // nested nulls are not visited
  EXPECT_EQ(d->dictionaryByAddingEntriesFromDictionary(nullptr), d);
  EXPECT_EQ(d->dictionaryByRemovingObjectsForKeys(NSArray::array()), d);
  EXPECT_EQ(d->dictionaryByRemovingObjectsForKeys(nullptr), d);
  EXPECT_EQ(d->nilIfEmpty(), d);
  EXPECT_FALSE(NSDictionary::dictionary()->nilIfEmpty());
}

TEST(NSDictionaryHBExtensions, ChangedResultsAreNewAndLeaveTheReceiver) {
  const Ref<NSDictionary> d = dict({{u"a"_qs, number(1)}, {u"b"_qs, NSNull::null()}, {u"c"_qs, number(3)}});
  EXPECT_TRUE(same(d->dictionaryByRemovingNull(), dict({{u"a"_qs, number(1)}, {u"c"_qs, number(3)}})));
  EXPECT_TRUE(same(d->dictionaryByAddingEntriesFromDictionary(dict({{u"a"_qs, number(9)}, {u"d"_qs, number(4)}})),
                   dict({{u"a"_qs, number(9)}, {u"b"_qs, NSNull::null()}, {u"c"_qs, number(3)}, {u"d"_qs, number(4)}})));
  EXPECT_TRUE(same(d->dictionaryByRemovingObjectsForKeys(NSArray::of({u"b"_qs, u"absent"_qs})),
                   dict({{u"a"_qs, number(1)}, {u"c"_qs, number(3)}})));
  EXPECT_EQ(d->count(), 3u);
}

TEST(NSDictionaryHBExtensions, FilteringAnswersNilWhenNothingGoesIn) {
  const Ref<NSDictionary> d = dict({{u"a"_qs, number(1)}, {u"b"_qs, number(2)}, {u"c"_qs, number(3)}});
  EXPECT_FALSE(d->dictionaryByFilteringKeys(NSArray::of({u"x"_qs, u"y"_qs})));
  EXPECT_FALSE(d->dictionaryByFilteringKeys(nullptr));
  EXPECT_TRUE(same(d->dictionaryByFilteringKeys(NSArray::of({u"a"_qs, u"x"_qs, u"c"_qs})),
                   dict({{u"a"_qs, number(1)}, {u"c"_qs, number(3)}})));
  EXPECT_TRUE(same(d->dictionaryByFilteringKeys(NSSet::of({u"b"_qs})), dict({{u"b"_qs, number(2)}})));
  EXPECT_TRUE(same(d->dictionaryByFilteringKeys(u"b"_qs), dict({{u"b"_qs, number(2)}})));  // one key stands for itself

  EXPECT_FALSE(d->reducedDictionary([](const Id&, const Id&) { return false; }));
  const Ref<NSMutableDictionary> reduced = d->reducedDictionary([](const Id& key, const Id& value) {
    return NS::description(key) != u"a"_qs && value.as<NSNumber>()->intValue() < 3;
  });
  EXPECT_TRUE(same(reduced, dict({{u"b"_qs, number(2)}})));
}

TEST(NSDictionaryHBExtensions, XMLEncodableValuesNeedStringKeysAndCodingClasses) {
  const Ref<NSDictionary> d = dict({{u"list"_qs, NSArray::of({number(1)})},
                                    {u"map"_qs, NSDictionary::dictionary()},
                                    {u"object"_qs, NSObject::alloc()},
                                    {number(7), NSArray::array()}});
  const Ref<NSMutableDictionary> encodable = d->dictionaryByFilteringXMLEncodableValues();
  ASSERT_TRUE(encodable);
  QStringList keys;
  const Ref<NSArray> allKeys = encodable->allKeys();  // kept: a range-for would free it
  for (const Id& key : *allKeys) keys << NS::description(key);
  keys.sort();
  EXPECT_EQ(keys, (QStringList{u"list"_qs, u"map"_qs}));
  EXPECT_FALSE(dict({{u"object"_qs, NSObject::alloc()}})->dictionaryByFilteringXMLEncodableValues());
}

TEST(NSDictionaryHBExtensions, SimilarityNeedsEqualCountsAndPassingPairs) {
  const auto equalDescriptions = [](const Id& a, const Id& b) { return NS::description(a) == NS::description(b); };
  const Ref<NSDictionary> d = dict({{u"a"_qs, number(1)}, {u"b"_qs, u"2"_qs}});
  struct Row {
    const char* name;
    Ref<NSDictionary> other;
    bool similar;
  };
  const Row rows[] = {
      {"PassingPairs", dict({{u"a"_qs, u"1"_qs}, {u"b"_qs, number(2)}}), true},
      {"AFailingPair", dict({{u"a"_qs, u"1"_qs}, {u"b"_qs, number(3)}}), false},
      {"FewerEntries", dict({{u"a"_qs, u"1"_qs}}), false},
      {"SameCountOtherKey", dict({{u"a"_qs, u"1"_qs}, {u"c"_qs, u"2"_qs}}), false},
      {"Nil", nullptr, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(d->isSimilarToDictionaryUsingPredicate(row.other, equalDescriptions), row.similar);
  }
  int calls = 0;
  d->isSimilarToDictionaryUsingPredicate(dict({{u"a"_qs, number(5)}, {u"b"_qs, number(6)}}),
                                         [&](const Id&, const Id&) { return ++calls, false; });
  EXPECT_EQ(calls, 1);  // stops at the first failing pair
}

// MARK: Building dictionaries

TEST(NSDictionaryHBExtensions, SettingOneKey) {
  struct Row {
    const char* name;
    Id object;
    Ref<NSDictionary> dictionary;
    Ref<NSDictionary> expected;
  };
  const Ref<NSDictionary> base = dict({{u"k"_qs, number(1)}, {u"o"_qs, number(2)}});
  const Row rows[] = {
      {"NoDictionaryNoObject", nullptr, nullptr, NSDictionary::dictionary()},
      {"NoDictionary", number(5), nullptr, dict({{u"k"_qs, number(5)}})},
      {"Replaces", number(5), base, dict({{u"k"_qs, number(5)}, {u"o"_qs, number(2)}})},
      {"NilRemoves", nullptr, base, dict({{u"o"_qs, number(2)}})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<NSDictionary> result = NSDictionary::dictionaryBySettingObjectForKeyInDictionary(row.object, u"k"_qs, row.dictionary);
    ASSERT_TRUE(result);
    EXPECT_TRUE(same(result, row.expected));
  }
  EXPECT_EQ(base->count(), 2u);
}

TEST(NSDictionaryHBExtensions, EnsureMutableCopyAlwaysAnswersANewMutableDictionary) {
  const Ref<NSMutableDictionary> fromNil = NSDictionary::ensureMutableCopyOfDictionary(nullptr);
  ASSERT_TRUE(fromNil);
  EXPECT_EQ(fromNil->count(), 0u);
  const Ref<NSMutableDictionary> original = mutableDict({{u"a"_qs, number(1)}});
  const Ref<NSMutableDictionary> copy = NSDictionary::ensureMutableCopyOfDictionary(original);
  EXPECT_NE(copy, original);
  copy->removeAllObjects();
  EXPECT_EQ(original->count(), 1u);
}

TEST(NSDictionaryHBExtensions, DictionaryFromObjectsByMappedKeys) {
  const Ref<NSArray> objects = NSArray::of({u"apple"_qs, u"avocado"_qs, u"banana"_qs, u"-"_qs});
  const Ref<NSMutableDictionary> byInitial = NSDictionary::dictionaryWithObjectsMapping(objects, [](const Id& object) -> Id {
    const QString text = NS::description(object);
    return text.at(0).isLetter() ? Id(text.left(1)) : Id();
  });
  // The later "avocado" replaces "apple"; "-" has no key.
  EXPECT_TRUE(same(byInitial, dict({{u"a"_qs, u"avocado"_qs}, {u"b"_qs, u"banana"_qs}})));
}

TEST(NSDictionaryHBExtensions, DictionaryFromEnumerableWithOptionalAccessors) {
  const Ref<NSArray> elements = NSArray::of({number(1), number(2), number(3), number(12)});
  const auto lastDigit = [](const Id& e) -> Id { return number(e.as<NSNumber>()->intValue() % 10); };
  const auto squareUnlessTwelve = [](const Id& e) -> Id {
    const int n = e.as<NSNumber>()->intValue();
    return n == 12 ? Id() : number(n * n);
  };
  // 12 has the key of 2 and no value: the key of 2 ends without entry.
  EXPECT_TRUE(same(NSDictionary::dictionaryWithEnumerableKeyAccessorObjectAccessor(elements, lastDigit, squareUnlessTwelve),
                   dict({{number(1), number(1)}, {number(3), number(9)}})));
  EXPECT_TRUE(same(NSDictionary::dictionaryWithEnumerableKeyAccessorObjectAccessor(elements, nullptr, nullptr),
                   dict({{number(1), number(1)}, {number(2), number(2)}, {number(3), number(3)}, {number(12), number(12)}})));
  const auto nilForOdd = [](const Id& e) -> Id { return e.as<NSNumber>()->intValue() % 2 ? Id() : e; };
  EXPECT_TRUE(same(NSDictionary::dictionaryWithEnumerableKeyAccessorObjectAccessor(elements, nilForOdd, nullptr),
                   dict({{number(2), number(2)}, {number(12), number(12)}})));
  EXPECT_EQ(NSDictionary::dictionaryWithEnumerableKeyAccessorObjectAccessor(nullptr, nullptr, nullptr)->count(), 0u);
  EXPECT_EQ(NSDictionary::dictionaryWithEnumerableKeyAccessorObjectAccessor(NSNull::null(), nullptr, nullptr)->count(), 0u);
}

TEST(NSDictionaryHBExtensions, ValueForKeyPathFallsBackOnlyForNil) {
  const Ref<NSDictionary> fallback = dict({{u"a"_qs, dict({{u"b"_qs, number(2)}})}, {u"c"_qs, number(3)}});
  const Ref<NSDictionary> d = dict({{u"a"_qs, dict({{u"b"_qs, number(1)}})}});
  EXPECT_TRUE(same(d->valueForKeyPathFallBackDictionary(u"a.b"_qs, fallback), number(1)));
  EXPECT_TRUE(same(d->valueForKeyPathFallBackDictionary(u"c"_qs, fallback), number(3)));
  EXPECT_FALSE(d->valueForKeyPathFallBackDictionary(u"c"_qs, nullptr));
  EXPECT_FALSE(d->valueForKeyPathFallBackDictionary(u"x.y"_qs, fallback));
}

}  // namespace
