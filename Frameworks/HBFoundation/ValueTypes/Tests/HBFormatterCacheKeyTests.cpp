// Formatter cache keys that keep their hash: equal to and hashing like plain arrays, refused
// for elements that may change, and the value types' reuse of keys for one options dictionary.
#include "HBFoundation/ValueTypes/HBFormatterCacheKey.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBDoubleValueType.h"
#include "HBFoundation/ValueTypes/HBDurationUnitValueType.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

Ref<NSDictionary> twoDecimals() {
  return NSDictionary::of({{Id(u"numberOfDecimals"_qs), Id(u"2"_qs)}, {Id(u"trailingZeros"_qs), Id(u"show"_qs)}});
}

// Each in `depth` one-element arrays.
Id nested(Id element, int depth) {
  for (int level = 0; level < depth; ++level) element = NSArray::of({element});
  return element;
}

TEST(HBFormatterCacheKey, EqualsAndHashesLikeAPlainArray) {
  struct Row {
    const char* name;
    std::vector<Id> elements;
  };
  const Ref<HBFormatterCacheKey> inner =
      HBFormatterCacheKey::keyWithVector({Id(HBDoubleValueType::classObject()), twoDecimals()});
  ASSERT_TRUE(inner);
  const std::vector<Row> rows = {
      {"class and NSNull, no options", {Id(HBDoubleValueType::classObject()), NSNull::null()}},
      {"class and an options dictionary", {Id(HBDoubleValueType::classObject()), twoDecimals()}},
      {"numbers as extra values", {Id(u"a"_qs), NSNumber::numberWithBool(true), NSNumber::numberWithDouble(2.5)}},
      {"an empty key", {}},
      {"a key path wrapping another key", {Id(u"fallback.keyPath"_qs), inner}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Ref<HBFormatterCacheKey> key = HBFormatterCacheKey::keyWithVector(row.elements);
    ASSERT_TRUE(key);
    const Ref<NSArray> plain = NSArray::arrayWithVector(row.elements);
    EXPECT_TRUE(NS::isEqual(key, plain));
    EXPECT_TRUE(NS::isEqual(plain, key));
    EXPECT_EQ(key->hash(), plain->hash());
    // Inside other collections the walk stops after a few levels; the kept hash must not
    // outlive that, or equal keys would land in different buckets there.
    for (int depth = 1; depth <= 5; ++depth) {
      SCOPED_TRACE(depth);
      EXPECT_EQ(NS::hash(nested(key, depth)), NS::hash(nested(plain, depth)));
    }
  }
}

TEST(HBFormatterCacheKey, RefusesElementsThatMayChange) {
  const Ref<NSMutableDictionary> mutableOptions = NSMutableDictionary::dictionaryWithDictionary(twoDecimals());
  struct Row {
    const char* name;
    Id element;
  };
  const std::vector<Row> rows = {
      {"a mutable dictionary", mutableOptions},
      {"a mutable string", NSMutableString::stringWithString(u"2"_qs)},
      {"a plain array (its elements may be mutable)", NSArray::of({Id(u"a"_qs)})},
      {"a dictionary holding a mutable array", NSDictionary::of({{Id(u"a"_qs), NSMutableArray::array()}})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_FALSE(HBFormatterCacheKey::keyWithVector({Id(HBDoubleValueType::classObject()), row.element}));
  }
}

TEST(HBFormatterCacheKey, ValueTypesReuseTheKeyOfOneImmutableOptionsDictionary) {
  const Ref<HBValueType> type = HBDoubleValueType::alloc()->init();
  const Ref<NSDictionary> options = twoDecimals();
  const auto keyFor = [&](const Ref<NSDictionary>& given) {
    return type->formatterCacheKeyForContextOptionsObjectKeyPath(nullptr, given, nullptr, QString());
  };
  const Id first = keyFor(options);
  EXPECT_EQ(keyFor(options), first);  // the same object: neither built nor hashed again
  EXPECT_TRUE(NS::isEqual(keyFor(twoDecimals()), first));  // an equal dictionary: an equal key
  EXPECT_EQ(keyFor(nullptr), keyFor(nullptr));
  EXPECT_FALSE(NS::isEqual(keyFor(nullptr), first));
  // More dictionaries than the type keeps keys for, in turn: every key still names its options.
  std::vector<Ref<NSDictionary>> several;
  for (int decimals = 0; decimals < 6; ++decimals)
    several.push_back(NSDictionary::of({{Id(u"numberOfDecimals"_qs), Id(QString::number(decimals))}}));
  for (int round = 0; round < 2; ++round) {
    for (const Ref<NSDictionary>& each : several) {
      EXPECT_TRUE(NS::isEqual(keyFor(each), NSArray::of({Id(HBDoubleValueType::classObject()), each})));
    }
  }
}

TEST(HBFormatterCacheKey, MutableOptionsGetAKeyOfTheirContentsEachTime) {
  const Ref<HBValueType> type = HBDoubleValueType::alloc()->init();
  const Ref<NSMutableDictionary> options = NSMutableDictionary::dictionaryWithDictionary(twoDecimals());
  const Id before = type->formatterCacheKeyForContextOptionsObjectKeyPath(nullptr, options, nullptr, QString());
  options->setObjectForKey(Id(u"4"_qs), Id(u"numberOfDecimals"_qs));
  const Id after = type->formatterCacheKeyForContextOptionsObjectKeyPath(nullptr, options, nullptr, QString());
  EXPECT_FALSE(NS::isEqual(before, after));
  EXPECT_TRUE(NS::isEqual(after, NSArray::of({Id(HBDoubleValueType::classObject()), options->copy()})));
}

TEST(HBFormatterCacheKey, ExtraValuesStillTellTypesApart) {
  // The unit types differ only in the extra values of their keys.
  const Ref<HBValueType> plural = HBDurationUnitValueType::alloc()->initWithUsesPluralFormIncludesNoUnit(true, false);
  const Ref<HBValueType> singular = HBDurationUnitValueType::alloc()->initWithUsesPluralFormIncludesNoUnit(false, false);
  const Id pluralKey = plural->formatterCacheKeyForContextOptionsObjectKeyPath(nullptr, nullptr, nullptr, QString());
  EXPECT_EQ(plural->formatterCacheKeyForContextOptionsObjectKeyPath(nullptr, nullptr, nullptr, QString()), pluralKey);
  EXPECT_FALSE(NS::isEqual(
      pluralKey, singular->formatterCacheKeyForContextOptionsObjectKeyPath(nullptr, nullptr, nullptr, QString())));
}

TEST(HBFormatterCacheKey, OneTypeGivesEqualKeysOnManyThreads) {
  const Ref<HBValueType> type = HBDoubleValueType::alloc()->init();
  std::vector<Ref<NSDictionary>> options;
  for (int decimals = 0; decimals < 6; ++decimals)
    options.push_back(NSDictionary::of({{Id(u"numberOfDecimals"_qs), Id(QString::number(decimals))}}));
  std::vector<std::thread> threads;
  std::vector<int> mismatches(4, 0);
  for (size_t thread = 0; thread < mismatches.size(); ++thread) {
    threads.emplace_back([&, thread] {
      for (int i = 0; i < 2000; ++i) {
        const Ref<NSDictionary>& each = options[size_t(i + int(thread)) % options.size()];
        const Id key = type->formatterCacheKeyForContextOptionsObjectKeyPath(nullptr, each, nullptr, QString());
        if (!NS::isEqual(key, NSArray::of({Id(HBDoubleValueType::classObject()), each}))) ++mismatches[thread];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const int count : mismatches) EXPECT_EQ(count, 0);
}

}  // namespace
