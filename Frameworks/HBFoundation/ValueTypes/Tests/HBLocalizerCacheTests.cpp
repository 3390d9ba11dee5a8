// HBLocalizerCache: one creation per (class, language), kept also when nil, never re-entered.
#include "HBFoundation/ValueTypes/HBLocalizerCache.h"

#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSBundle.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

Ref<HBLocalizer> plainLocalizer() {
  return meta<HBLocalizer>().localizerWithTablesBundleLanguage(nullptr, nullptr, QString());
}

TEST(HBLocalizerCache, MakesOneLocalizerPerClassAndLanguage) {
  const Ref<HBLocalizerCache> cache = HBLocalizerCache::alloc()->init();
  int calls = 0;
  const auto make = [&](NSClass*, const QString&) {
    ++calls;
    return plainLocalizer();
  };
  const Ref<HBLocalizer> first = cache->localizerForClassLanguageCreationBlock(NSString::classObject(), u"de"_qs, make);
  EXPECT_EQ(cache->localizerForClassLanguageCreationBlock(NSString::classObject(), QString(u"d"_qs) + u"e"_qs, make),
            first);
  EXPECT_EQ(calls, 1);
  EXPECT_NE(cache->localizerForClassLanguageCreationBlock(NSArray::classObject(), u"de"_qs, make), first);
  EXPECT_NE(cache->localizerForClassLanguageCreationBlock(NSString::classObject(), u"en"_qs, make), first);
  EXPECT_EQ(calls, 3);
  // A request without a language is never equal to a stored one.
  cache->localizerForClassLanguageCreationBlock(NSString::classObject(), QString(), make);
  cache->localizerForClassLanguageCreationBlock(NSString::classObject(), QString(), make);
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(HBLocalizerCache::sharedCache(), HBLocalizerCache::sharedCache());
}

TEST(HBLocalizerCache, KeepsANilResult) {
  const Ref<HBLocalizerCache> cache = HBLocalizerCache::alloc()->init();
  int calls = 0;
  const auto none = [&](NSClass*, const QString&) -> Ref<HBLocalizer> {
    ++calls;
    return nullptr;
  };
  EXPECT_FALSE(cache->localizerForClassLanguageCreationBlock(NSString::classObject(), u"de"_qs, none));
  EXPECT_FALSE(cache->localizerForClassLanguageCreationBlock(NSString::classObject(), u"de"_qs, none));
  EXPECT_EQ(calls, 1);
}

TEST(HBLocalizerCache, ConcurrentRequestsRunTheBlockOnce) {
  const Ref<HBLocalizerCache> cache = HBLocalizerCache::alloc()->init();
  std::atomic<int> calls = 0;
  std::vector<Ref<HBLocalizer>> results(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < results.size(); ++i) {
    threads.emplace_back([&, i] {
      results[i] = cache->localizerForClassLanguageCreationBlock(NSString::classObject(), u"fr"_qs,
                                                                  [&](NSClass*, const QString&) {
                                                                    ++calls;
                                                                    return plainLocalizer();
                                                                  });
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(calls.load(), 1);
  for (const auto& r : results) EXPECT_EQ(r, results[0]);
  // The map is guarded by the cache's own serial queue.
  EXPECT_EQ(cache->dispatchQueue()->label(), u"HBLocalizerCache"_qs);
  EXPECT_NE(cache->dispatchQueue(), HBLocalizerCache::sharedCache()->dispatchQueue());
}

TEST(HBLocalizerCache, ABlockAskingTheCacheAgainAsserts) {
  const Ref<HBLocalizerCache> cache = HBLocalizerCache::alloc()->init();
  const auto reentrant = [&](NSClass* cls, const QString&) {
    return cache->localizerForClassLanguageCreationBlock(cls, u"other"_qs,
                                                         [](NSClass*, const QString&) { return plainLocalizer(); });
  };
  EXPECT_THROW(cache->localizerForClassLanguageCreationBlock(NSString::classObject(), u"de"_qs, reentrant),
               HB::ExceptionBox);
  // The cache stays usable afterwards.
  EXPECT_TRUE(cache->localizerForClassLanguageCreationBlock(NSString::classObject(), u"de"_qs,
                                                            [](NSClass*, const QString&) { return plainLocalizer(); }));
}

}  // namespace
