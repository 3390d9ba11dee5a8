// The contexts' typed formatter cache: lookups by equal keys, keys kept as copies, removal,
// and stores and lookups from many threads at once.
#include "HBFoundation/ValueTypes/HBValueTypeFormatterCache.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSNumberFormatter.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBDoubleValueType.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

Ref<NSFormatter> newFormatter() { return NSNumberFormatter::alloc()->init(); }

TEST(HBValueTypeFormatterCache, FindsFormattersByEqualKeys) {
  HBValueTypeFormatterCache cache;
  const Ref<NSFormatter> formatter = newFormatter();
  cache.setFormatterForKey(formatter, NSArray::of({Id(HBDoubleValueType::classObject()), Id(u"2"_qs)}));
  EXPECT_EQ(cache.formatterForKey(NSArray::of({Id(HBDoubleValueType::classObject()), Id(u"2"_qs)})), formatter);
  EXPECT_FALSE(cache.formatterForKey(NSArray::of({Id(HBDoubleValueType::classObject()), Id(u"3"_qs)})));
  EXPECT_FALSE(cache.formatterForKey(nullptr));
  // Storing again under an equal key replaces the entry.
  const Ref<NSFormatter> other = newFormatter();
  cache.setFormatterForKey(other, NSArray::of({Id(HBDoubleValueType::classObject()), Id(u"2"_qs)}));
  EXPECT_EQ(cache.formatterForKey(NSArray::of({Id(HBDoubleValueType::classObject()), Id(u"2"_qs)})), other);
  EXPECT_EQ(cache.count(), 1u);
}

TEST(HBValueTypeFormatterCache, KeepsACopyOfAKeyThatMayChange) {
  HBValueTypeFormatterCache cache;
  const Ref<NSMutableArray> key = NSMutableArray::array();
  key->addObject(Id(u"a"_qs));
  const Ref<NSFormatter> formatter = newFormatter();
  cache.setFormatterForKey(formatter, key);
  key->addObject(Id(u"b"_qs));
  EXPECT_EQ(cache.formatterForKey(NSArray::of({Id(u"a"_qs)})), formatter);
  EXPECT_FALSE(cache.formatterForKey(key));
}

TEST(HBValueTypeFormatterCache, NilFormatterAndRemoveAllEmptyIt) {
  HBValueTypeFormatterCache cache;
  const Id first = NSArray::of({Id(u"first"_qs)}), second = NSArray::of({Id(u"second"_qs)});
  cache.setFormatterForKey(newFormatter(), first);
  cache.setFormatterForKey(newFormatter(), second);
  cache.setFormatterForKey(nullptr, first);
  EXPECT_FALSE(cache.formatterForKey(first));
  EXPECT_TRUE(cache.formatterForKey(second));
  cache.removeAllFormatters();
  EXPECT_FALSE(cache.formatterForKey(second));
  EXPECT_EQ(cache.count(), 0u);
}

TEST(HBValueTypeFormatterCache, ManyThreadsStoreAndFindTheirFormatters) {
  HBValueTypeFormatterCache cache;
  constexpr int kThreads = 4, kKeys = 200;
  std::vector<std::thread> threads;
  std::vector<int> misses(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kKeys; ++i) {
        const Id key = NSArray::of({Id(NSNumber::numberWithInt(t)), Id(NSNumber::numberWithInt(i))});
        const Ref<NSFormatter> formatter = newFormatter();
        cache.setFormatterForKey(formatter, key);
        if (cache.formatterForKey(key) != formatter) ++misses[size_t(t)];
        // Lookups of the shared keys others are storing.
        cache.formatterForKey(NSArray::of({Id(NSNumber::numberWithInt((t + 1) % kThreads)), Id(NSNumber::numberWithInt(i))}));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(misses[size_t(t)], 0) << "thread " << t;
  EXPECT_EQ(cache.count(), size_t(kThreads * kKeys));
}

}  // namespace
