// HBLocalizerCache: the per-class localizer map and its one-at-a-time creation.
#include "HBFoundation/ValueTypes/HBLocalizerCache.h"

#include "HBFoundation/GCD/HBDispatchQueue.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/ValueTypes/HBLocalizer.h"

#include <QHash>

#include <functional>

HB_IMPLEMENT_CLASS(HBLocalizerCache, NSObject) {}

namespace {
// Set while a creation block runs on this thread, to catch a block that asks the cache
// again (which would otherwise deadlock, as a synchronous dispatch onto one's own queue).
thread_local bool tInsideCreationBlock = false;
}  // namespace

HBLocalizerCache::HBLocalizerCache() = default;
HBLocalizerCache::~HBLocalizerCache() = default;

size_t HBLocalizerCache::KeyHash::operator()(const Key& key) const {
  return std::hash<const void*>()(key.cls) * 31 + qHash(key.language, 0);
}

Ref<HBLocalizerCache> HBLocalizerCache::sharedCache() {
  static HBLocalizerCache* const shared = HBLocalizerCache::alloc()->init().detach();  // immortal
  return shared;
}

Ref<HBLocalizerCache> HBLocalizerCache::init() {
  if (!super::init()) return nullptr;
  dispatchQueue_ = HBDispatchQueue::serialDispatchQueueWithLabel(u"HBLocalizerCache"_qs);
  return this;
}

Ref<HBLocalizer> HBLocalizerCache::localizerForClassLanguageCreationBlock(
    NSClass* cls, const QString& language,
    HB::FunctionRef<Ref<HBLocalizer>(NSClass* cls, const QString& language)> creationBlock) {
  HBAssert(!tInsideCreationBlock, "A localizer creation block must not ask the localizer cache again");
  const auto runBlock = [&] {
    tInsideCreationBlock = true;
    HB::ScopeExit reset([] { tInsideCreationBlock = false; });
    return creationBlock(cls, language);
  };
  if (language.isNull()) return runBlock();
  Ref<HBLocalizer> localizer;
  dispatchQueue_->synchronouslyDispatchBlock([&] {
    const Key key{cls, language};
    if (auto it = cache_.find(key); it != cache_.end()) {
      localizer = it->second;
      return;
    }
    localizer = runBlock();
    cache_.emplace(key, localizer);
  });
  return localizer;
}

Ref<HBSerialDispatchQueue> HBLocalizerCache::dispatchQueue() const { return dispatchQueue_; }
