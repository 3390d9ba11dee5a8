// The contexts' typed formatter cache: lookups by equal keys, keys kept as copies, removal,
// stores and lookups from many threads at once, and the stamps that let value types reuse the
// formatter they found last.
#include "HBFoundation/ValueTypes/HBValueTypeFormatterCache.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSNumberFormatter.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBDoubleValueType.h"
#include "HBFoundation/ValueTypes/HBLocality.h"
#include "HBFoundation/ValueTypes/HBValueTypeContext.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// A context whose class registers "cachedValueTypeFormatterForKey:" only when a test adds it.
class LateCachingContext : public NSObject, virtual public HBValueTypeContext {
  HB_OBJECT(LateCachingContext, NSObject)
public:
  Ref<HBValueType> valueTypeForKeyOfClass(const QString&, const NSClass*) override { return nullptr; }
  Ref<HBLocality> locality() override { return locality_; }
  Ref<NSFormatter> cachedValueTypeFormatterForKey(const Id& key) override { return cache.formatterForKey(key); }
  void cacheValueTypeFormatterForKey(const Ref<NSFormatter>& formatter, const Id& key) override {
    cache.setFormatterForKey(formatter, key);
  }

  Ref<HBLocality> locality_ = HBLocality::alloc()->initWithLocaleIdentifierLanguage(u"en_US"_qs, u"en"_qs);
  HBValueTypeFormatterCache cache;

protected:
  LateCachingContext() = default;
};

// A context that answers the selector from the start and hands its cache out, as documents do.
class StampedCachingContext : public LateCachingContext {
  HB_OBJECT(StampedCachingContext, LateCachingContext)
public:
  const HBValueTypeFormatterCache* valueTypeFormatterCache() override { return &cache; }

protected:
  StampedCachingContext() = default;
};

}  // namespace

HB_IMPLEMENT_CLASS(LateCachingContext, NSObject) { b.adopts(HBValueTypeContext::protocolObject()); }

HB_IMPLEMENT_CLASS(StampedCachingContext, LateCachingContext) {
  HB_METHOD(b, "cachedValueTypeFormatterForKey:", StampedCachingContext, cachedValueTypeFormatterForKey);
}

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

// The answer is remembered per class, and asked again once a method table changes.
TEST(HBValueTypeFormatterCache, ContextsAreAskedOnceTheirClassRegistersTheSelector) {
  const ProtoRef<HBValueTypeContext> context(Id(LateCachingContext::alloc()->init()));
  const Ref<HBValueType> type = meta<HBDoubleValueType>().valueType();
  EXPECT_FALSE(HBValueTypeContextCachesFormatters(context));
  const Ref<NSFormatter> uncached = type->formatterForContext(context);
  ASSERT_TRUE(uncached);
  EXPECT_EQ(static_cast<LateCachingContext*>(context.object().get())->cache.count(), 0u);

  LateCachingContext::classObject()->addMethod(
      HB_SEL("cachedValueTypeFormatterForKey:"),
      {1, [](NSObject* object, std::span<const Id> arguments) {
         return Id(static_cast<LateCachingContext*>(object)->cachedValueTypeFormatterForKey(arguments[0]));
       }});
  EXPECT_TRUE(HBValueTypeContextCachesFormatters(context));
  const Ref<NSFormatter> cached = type->formatterForContext(context);
  ASSERT_TRUE(cached);
  EXPECT_EQ(type->formatterForContext(context), cached);
  EXPECT_FALSE(HBValueTypeContextCachesFormatters(nullptr));
}

TEST(HBValueTypeFormatterCache, StampsChangeWithEveryChangeAndDifferBetweenCaches) {
  HBValueTypeFormatterCache cache, other;
  EXPECT_NE(cache.stamp(), 0u);
  EXPECT_NE(cache.stamp(), other.stamp());
  const Id key = NSArray::of({Id(u"key"_qs)});
  uint64_t stamp = cache.stamp();
  const auto changes = [&] {
    const uint64_t now = cache.stamp();
    return std::exchange(stamp, now) != now;
  };
  EXPECT_FALSE(changes());  // lookups leave it
  cache.formatterForKey(key);
  EXPECT_FALSE(changes());
  cache.setFormatterForKey(newFormatter(), key);
  EXPECT_TRUE(changes());
  cache.setFormatterForKey(newFormatter(), key);  // replaced
  EXPECT_TRUE(changes());
  cache.setFormatterForKey(nullptr, key);
  EXPECT_TRUE(changes());
  cache.removeAllFormatters();
  EXPECT_TRUE(changes());
}

// Fetches remember the formatter per type and options while the cache is unchanged; a change
// of the cache, other options, a changed mutable options dictionary or another context give
// what the cache holds for them.
TEST(HBValueTypeFormatterCache, FetchesFollowTheCacheTheyRemember) {
  const Ref<StampedCachingContext> first = StampedCachingContext::alloc()->init().as<StampedCachingContext>();
  const ProtoRef<HBValueTypeContext> context(first);
  const Ref<HBValueType> type = meta<HBDoubleValueType>().valueType();
  const Ref<NSDictionary> twoDecimals = NSDictionary::of({{Id(u"numberOfDecimals"_qs), Id(u"2"_qs)}});
  const Ref<NSFormatter> found = type->formatterForContextOptionsObjectKeyPath(context, twoDecimals, nullptr, QString());
  ASSERT_TRUE(found);
  EXPECT_EQ(first->cache.count(), 1u);
  EXPECT_EQ(type->formatterForContextOptionsObjectKeyPath(context, twoDecimals, nullptr, QString()), found);
  EXPECT_EQ(found->stringForObjectValue(NSNumber::numberWithDouble(3.14159)), u"3.14"_qs);

  // Another formatter stored under the type's key is the one handed out from then on.
  const Ref<NSFormatter> stored = newFormatter();
  first->cache.setFormatterForKey(
      stored, type->formatterCacheKeyForContextOptionsObjectKeyPath(context, twoDecimals, nullptr, QString()));
  EXPECT_EQ(type->formatterForContextOptionsObjectKeyPath(context, twoDecimals, nullptr, QString()), stored);
  first->cache.removeAllFormatters();
  const Ref<NSFormatter> remade = type->formatterForContextOptionsObjectKeyPath(context, twoDecimals, nullptr, QString());
  EXPECT_NE(remade, stored);
  EXPECT_EQ(first->cache.count(), 1u);

  // Without options, and in another context, the formatters are others.
  EXPECT_NE(type->formatterForContext(context), remade);
  const ProtoRef<HBValueTypeContext> second(Id(StampedCachingContext::alloc()->init()));
  EXPECT_NE(type->formatterForContextOptionsObjectKeyPath(second, twoDecimals, nullptr, QString()), remade);

  // Another thread remembers on its own and lets go of its entries when it ends.
  std::thread([&] {
    const Ref<NSFormatter> there = type->formatterForContextOptionsObjectKeyPath(context, twoDecimals, nullptr, QString());
    EXPECT_EQ(there, remade);
    EXPECT_EQ(type->formatterForContextOptionsObjectKeyPath(context, twoDecimals, nullptr, QString()), there);
  }).join();
  EXPECT_EQ(remade->retainCount(), 2u);  // this test's reference and the cache's

  // Mutable options are read again each time.
  const Ref<NSMutableDictionary> changing = NSMutableDictionary::dictionary();
  changing->setObjectForKey(Id(u"2"_qs), Id(u"numberOfDecimals"_qs));
  EXPECT_EQ(type->formatterForContextOptionsObjectKeyPath(context, changing, nullptr, QString())
                ->stringForObjectValue(NSNumber::numberWithDouble(3.14159)),
            u"3.14"_qs);
  changing->setObjectForKey(Id(u"0"_qs), Id(u"numberOfDecimals"_qs));
  EXPECT_EQ(type->formatterForContextOptionsObjectKeyPath(context, changing, nullptr, QString())
                ->stringForObjectValue(NSNumber::numberWithDouble(3.14159)),
            u"3"_qs);
}

}  // namespace
