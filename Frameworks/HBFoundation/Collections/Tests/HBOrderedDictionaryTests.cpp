// HBOrderedDictionary and HBMutableOrderedDictionary: key order through setting, building and
// removal, and that the operations derived from the dictionary primitives see that order.
#include "HBFoundation/Collections/HBMutableOrderedDictionary.h"
#include "HBFoundation/Collections/HBOrderedDictionary.h"

#include "HBFoundation/XML/HBXMLCoder.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSEnumerator.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSIndexSet.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Foundation/NSXMLElement.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

Id num(long long value) { return NSNumber::numberWithLongLong(value); }

QStringList texts(const Ref<NSArray>& array) {
  QStringList result;
  for (const Id& element : *array) result << NS::description(element);
  return result;
}

// Twelve keys from "l" down to "a": a hash order that matches this by chance is unlikely.
Ref<HBMutableOrderedDictionary> descendingKeys() {
  Ref<HBMutableOrderedDictionary> dictionary = HBMutableOrderedDictionary::dictionary();
  for (char c = 'l'; c >= 'a'; --c) dictionary->setObjectForKey(num(c), QString(QChar(c)));
  return dictionary;
}
const QStringList kDescending = QString("l k j i h g f e d c b a").split(u' ');

TEST(HBMutableOrderedDictionary, SettingAKeyAgainMovesItToTheEnd) {
  Ref<HBMutableOrderedDictionary> d = HBMutableOrderedDictionary::dictionary();
  d->setObjectForKey(num(1), u"a"_qs);
  d->setObjectForKey(num(2), u"b"_qs);
  d->setObjectForKey(num(3), u"c"_qs);
  d->setObjectForKey(num(4), u"a"_qs);
  EXPECT_EQ(texts(d->allKeys()), QString("b c a").split(u' '));
  EXPECT_TRUE(NS::isEqual(d->objectForKey(u"a"_qs), num(4)));
  EXPECT_EQ(d->count(), 3u);
  // The same value again still moves the key.
  d->setObjectForKey(num(2), u"b"_qs);
  EXPECT_EQ(texts(d->allKeys()), QString("c a b").split(u' '));
  // Key-value coding comes through the primitives: a value sets, nil removes.
  d->setValueForKey(num(5), u"c"_qs);
  d->setValueForKey(nullptr, u"a"_qs);
  EXPECT_EQ(texts(d->allKeys()), QString("b c").split(u' '));
}

TEST(HBMutableOrderedDictionary, RefusedSetChangesNothing) {
  Ref<HBMutableOrderedDictionary> d = HBMutableOrderedDictionary::of({{u"a"_qs, num(1)}, {u"b"_qs, num(2)}});
  EXPECT_EQ(HB::Testing::raisedName([&] { d->setObjectForKey(nullptr, u"a"_qs); }), NSInvalidArgumentException);
  EXPECT_EQ(HB::Testing::raisedName([&] { d->setObjectForKey(num(1), nullptr); }), NSInvalidArgumentException);
  EXPECT_EQ(texts(d->allKeys()), QString("a b").split(u' '));
  EXPECT_EQ(d->count(), 2u);
}

TEST(HBOrderedDictionary, BuildingFromListsKeepsTheLastOccurrence) {
  const Ref<NSArray> keys = NSArray::of({u"a"_qs, u"b"_qs, u"a"_qs});
  const Ref<NSArray> values = NSArray::of({num(1), num(2), num(3)});
  const Ref<NSDictionary> built[] = {
      HBOrderedDictionary::dictionaryWithObjectsForKeys(values, keys),
      HBOrderedDictionary::of({{u"a"_qs, num(1)}, {u"b"_qs, num(2)}, {u"a"_qs, num(3)}}),
      HBMutableOrderedDictionary::of({{u"a"_qs, num(1)}, {u"b"_qs, num(2)}, {u"a"_qs, num(3)}}),
  };
  for (const Ref<NSDictionary>& d : built) {
    SCOPED_TRACE(d->className().toStdString());
    EXPECT_EQ(texts(d->allKeys()), QString("b a").split(u' '));
    EXPECT_TRUE(NS::isEqual(d->objectForKey(u"a"_qs), num(3)));
    EXPECT_EQ(d->count(), 2u);
  }
  EXPECT_EQ(HB::Testing::raisedName([&] { HBOrderedDictionary::dictionaryWithObjectsForKeys(values, NSArray::array()); }),
            NSInvalidArgumentException);
}

TEST(HBMutableOrderedDictionary, RemovalKeepsTheOrderOfTheRest) {
  Ref<HBMutableOrderedDictionary> d =
      HBMutableOrderedDictionary::of({{u"a"_qs, num(1)}, {u"b"_qs, num(2)}, {u"c"_qs, num(3)}, {u"d"_qs, num(4)},
                                      {u"e"_qs, num(5)}});
  d->removeObjectForKey(u"x"_qs);  // absent: nothing
  EXPECT_EQ(d->count(), 5u);
  d->removeObjectForKey(u"a"_qs);
  EXPECT_TRUE(NS::isEqual(d->firstKey(), u"b"_qs));
  EXPECT_TRUE(NS::isEqual(d->firstObject(), num(2)));
  d->removeObjectAtIndex(1);  // c
  EXPECT_EQ(texts(d->allKeys()), QString("b d e").split(u' '));
  d->removeObjectsAtIndexes(NSIndexSet::of({0, 2}));  // b and e
  EXPECT_EQ(texts(d->allKeys()), QStringList{u"d"_qs});
  EXPECT_EQ(texts(d->implDictionary()->allKeys()), QStringList{u"d"_qs});

  // Positions beyond the count raise and remove nothing.
  EXPECT_EQ(HB::Testing::raisedName([&] { d->removeObjectAtIndex(1); }), NSRangeException);
  EXPECT_EQ(HB::Testing::raisedName([&] { d->removeObjectsAtIndexes(NSIndexSet::of({0, 1})); }), NSRangeException);
  EXPECT_EQ(HB::Testing::raisedName([&] { d->objectAtIndex(1); }), NSRangeException);
  EXPECT_EQ(d->count(), 1u);

  d->removeAllObjects();
  EXPECT_EQ(d->count(), 0u);
  EXPECT_EQ(d->orderedKeys()->count(), 0u);
}

TEST(HBOrderedDictionary, EmptyHasNoFirstOrLast) {
  const Ref<HBOrderedDictionary> immutable = HBOrderedDictionary::dictionary();
  const Ref<HBMutableOrderedDictionary> mutableOne = HBMutableOrderedDictionary::dictionary();
  EXPECT_FALSE(immutable->firstKey() || immutable->lastKey() || immutable->firstObject() || immutable->lastObject());
  EXPECT_FALSE(mutableOne->firstKey() || mutableOne->lastKey() || mutableOne->firstObject() ||
               mutableOne->lastObject());
  const Ref<HBOrderedDictionary> one = HBOrderedDictionary::of({{u"k"_qs, num(7)}});
  EXPECT_TRUE(NS::isEqual(one->lastKey(), u"k"_qs));
  EXPECT_TRUE(NS::isEqual(one->lastObject(), num(7)));
  EXPECT_TRUE(NS::isEqual(one->objectAtIndexedSubscript(0), num(7)));
}

TEST(HBOrderedDictionary, OrderCountsOnlyForOrderedEquality) {
  const Ref<HBOrderedDictionary> ab = HBOrderedDictionary::of({{u"a"_qs, num(1)}, {u"b"_qs, num(2)}});
  const Ref<HBOrderedDictionary> ba = HBOrderedDictionary::of({{u"b"_qs, num(2)}, {u"a"_qs, num(1)}});
  const Ref<HBMutableOrderedDictionary> mutableAB = HBMutableOrderedDictionary::of({{u"a"_qs, num(1)}, {u"b"_qs, num(2)}});
  const Ref<NSDictionary> plain = NSDictionary::of({{u"a"_qs, num(1)}, {u"b"_qs, num(2)}});

  EXPECT_TRUE(ab->isEqual(ba.get()));
  EXPECT_TRUE(plain->isEqual(ba.get()));
  EXPECT_TRUE(ba->isEqual(plain.get()));
  EXPECT_EQ(ab->hash(), plain->hash());
  EXPECT_EQ(ba->hash(), plain->hash());
  EXPECT_EQ(mutableAB->hash(), plain->hash());
  EXPECT_FALSE(ab->isEqualToOrderedDictionary(ba));
  EXPECT_TRUE(ab->isEqualToOrderedDictionary(mutableAB));
  EXPECT_TRUE(mutableAB->isEqualToOrderedDictionary(ab));
  EXPECT_FALSE(ab->isEqualToOrderedDictionary(plain));  // not an ordered dictionary
  EXPECT_FALSE(ab->isEqualToOrderedDictionary(HBOrderedDictionary::of({{u"a"_qs, num(1)}, {u"b"_qs, num(3)}})));
}

TEST(HBOrderedDictionary, CopiesKeepTheOrderAndStandAlone) {
  Ref<HBMutableOrderedDictionary> original = descendingKeys();
  const Ref<HBOrderedDictionary> copy = original->copy().as<HBOrderedDictionary>();
  ASSERT_TRUE(copy);
  original->setObjectForKey(num(0), u"l"_qs);
  original->removeObjectForKey(u"a"_qs);
  EXPECT_EQ(texts(copy->allKeys()), kDescending);
  EXPECT_EQ(copy->copy(), Id(copy));  // immutable: the receiver itself

  const Ref<HBMutableOrderedDictionary> mutableCopy = copy->mutableCopy().as<HBMutableOrderedDictionary>();
  ASSERT_TRUE(mutableCopy);
  mutableCopy->removeObjectForKey(u"b"_qs);
  EXPECT_EQ(copy->count(), 12u);
  EXPECT_EQ(texts(mutableCopy->allKeys()).size(), 11);

  const Ref<HBMutableOrderedDictionary> again = mutableCopy->mutableCopy().as<HBMutableOrderedDictionary>();
  ASSERT_TRUE(again);
  again->removeAllObjects();
  EXPECT_EQ(mutableCopy->count(), 11u);

  // The plain mutable copy of a platform dictionary is not ordered; from an ordered one, the
  // convenience constructors take the enumeration order.
  EXPECT_EQ(texts(HBOrderedDictionary::dictionaryWithDictionary(copy)->allKeys()), kDescending);
  EXPECT_EQ(texts(HBMutableOrderedDictionary::dictionaryWithDictionary(copy)->allKeys()), kDescending);
}

TEST(HBOrderedDictionary, DescriptionListsKeysInOrder) {
  const Ref<HBOrderedDictionary> d = HBOrderedDictionary::of({{u"b"_qs, num(1)}, {u"a"_qs, num(2)}});
  EXPECT_EQ(d->description(), u"{\n    b = 1;\n    a = 2;\n}"_qs);
  EXPECT_EQ(HBOrderedDictionary::dictionary()->description(), u"{\n}"_qs);

  // Nested: one level deeper, opening after its own indent as the platform's nested
  // descriptions do, the closing brace at the nested level's indent.
  const Ref<HBMutableOrderedDictionary> outer = HBMutableOrderedDictionary::dictionary();
  outer->setObjectForKey(d, u"z"_qs);
  outer->setObjectForKey(u"text"_qs, u"y"_qs);
  EXPECT_EQ(outer->description(), u"{\n    z =     {\n        b = 1;\n        a = 2;\n    };\n    y = text;\n}"_qs);
  // Inside a platform dictionary the ordered dictionary still describes itself in order.
  const QString nested = NSDictionary::of({{u"k"_qs, d}})->description();
  EXPECT_EQ(nested, u"{\n    k =     {\n        b = 1;\n        a = 2;\n    };\n}"_qs) << nested.toStdString();
}

TEST(HBOrderedDictionary, DerivedOperationsSeeTheOrder) {
  const Ref<HBMutableOrderedDictionary> mutableOne = descendingKeys();
  const Ref<HBOrderedDictionary> immutable = mutableOne->copy().as<HBOrderedDictionary>();
  QStringList descendingValues;
  for (const QString& key : kDescending) descendingValues << QString::number(key[0].unicode());

  for (const Ref<NSDictionary>& d : {Ref<NSDictionary>(immutable), Ref<NSDictionary>(mutableOne)}) {
    SCOPED_TRACE(d->className().toStdString());
    QStringList fast, ranged, pairs;
    for (const Id& key : d->enumerable()) fast << NS::description(key);
    for (const auto& [key, value] : *d) ranged << NS::description(key), pairs << NS::description(value);
    EXPECT_EQ(fast, kDescending);
    EXPECT_EQ(ranged, kDescending);
    EXPECT_EQ(pairs, descendingValues);
    EXPECT_EQ(texts(d->allKeys()), kDescending);
    EXPECT_EQ(texts(d->allValues()), descendingValues);
    EXPECT_EQ(texts(d->keyEnumerator()->allObjects()), kDescending);
    EXPECT_EQ(texts(d->objectEnumerator()->allObjects()), descendingValues);

    // XML coding writes the entries in key order.
    const Ref<NSXMLElement> element = d->XMLElementWithNameCoder(QString(), HBXMLCoder::alloc()->init());
    QStringList written;
    const Ref<NSArray> children = element->children();
    for (const Id& child : *children) {
      const Ref<NSXMLElement> key = child.as<NSXMLElement>();
      if (key->name() == u"key") written << key->attributeForName(u"value"_qs)->stringValue();
    }
    EXPECT_EQ(written, kDescending);

    // A plain mutable dictionary filled from it, and an ordered one, agree on the entries.
    Ref<HBMutableOrderedDictionary> refilled = HBMutableOrderedDictionary::dictionary();
    refilled->addEntriesFromDictionary(d);
    EXPECT_EQ(texts(refilled->allKeys()), kDescending);
    EXPECT_TRUE(NSMutableDictionary::dictionaryWithDictionary(d)->isEqual(d.get()));
  }
  QStringList reversed(kDescending.rbegin(), kDescending.rend());
  EXPECT_EQ(texts(immutable->reverseKeyEnumerator()->allObjects()), reversed);
  EXPECT_EQ(texts(mutableOne->reverseKeyEnumerator()->allObjects()), reversed);
  EXPECT_EQ(immutable->allKeys(), immutable->orderedKeys());    // the list itself
  EXPECT_NE(mutableOne->allKeys(), Id(mutableOne->orderedKeys()));  // a copy
  EXPECT_TRUE(NS::isEqual(immutable->valueForKey(u"@count"_qs), num(12)));
  EXPECT_TRUE(NS::isEqual(immutable->valueForKey(u"c"_qs), num('c')));
}

TEST(HBMutableOrderedDictionary, ChangingWhileEnumeratingRaises) {
  const struct {
    const char* name;
    std::function<void(HBMutableOrderedDictionary*)> change;
  } rows[] = {
      {"set", [](HBMutableOrderedDictionary* d) { d->setObjectForKey(num(0), u"z"_qs); }},
      {"remove", [](HBMutableOrderedDictionary* d) { d->removeObjectForKey(u"a"_qs); }},
      {"removeAtIndex", [](HBMutableOrderedDictionary* d) { d->removeObjectAtIndex(0); }},
      {"removeAll", [](HBMutableOrderedDictionary* d) { d->removeAllObjects(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Ref<HBMutableOrderedDictionary> d = descendingKeys();
    EXPECT_EQ(HB::Testing::raisedName([&] {
                d->enumerateKeysAndObjectsUsingBlock([&](const Id&, const Id&, bool&) { row.change(d.get()); });
              }),
              NSGenericException);
    d = descendingKeys();
    EXPECT_EQ(HB::Testing::raisedName([&] {
                // More keys than one batch of fast enumeration, so the check runs between batches.
                for (char c = 'm'; c <= 'z'; ++c) d->setObjectForKey(num(c), QString(QChar(c)));
                for (const Id& key : d->enumerable()) {
                  (void)key;
                  row.change(d.get());
                }
              }),
              NSGenericException);
  }
  // Enumerators walk a snapshot: changing the dictionary meanwhile is harmless.
  Ref<HBMutableOrderedDictionary> d = descendingKeys();
  const Ref<NSEnumerator> keys = d->keyEnumerator();
  d->removeAllObjects();
  EXPECT_EQ(texts(keys->allObjects()), kDescending);
}

}  // namespace
