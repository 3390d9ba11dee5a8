// HBValueTypeFormatterCache: the formatter cache a long-lived value type context keeps.
#pragma once

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSFormatter.h"

#include <atomic>
#include <cstdint>
#include <shared_mutex>
#include <unordered_map>

// Formatters by cache key (HBValueType::formatterCacheKeyForContextOptionsObjectKeyPath),
// keys compared with isEqual and hashed with hash. Kept typed, so a lookup needs no cast:
// value types fetch their formatter for every cell they show. Thread-safe: lookups share
// the lock, only stores take it alone. Contexts answer "cachedValueTypeFormatterForKey:"
// and cacheValueTypeFormatterForKey through one of these, and hand it out as their
// valueTypeFormatterCache so that fetches can skip the lookup while the cache is unchanged.
class HBValueTypeFormatterCache {
public:
  HBValueTypeFormatterCache();
  ~HBValueTypeFormatterCache();
  HBValueTypeFormatterCache(const HBValueTypeFormatterCache&) = delete;
  HBValueTypeFormatterCache& operator=(const HBValueTypeFormatterCache&) = delete;

  // Nil for a nil key or one never stored.
  Ref<NSFormatter> formatterForKey(const Id& key) const;
  // Keeps a copy of the key, as dictionaries do; a nil formatter removes the entry.
  void setFormatterForKey(const Ref<NSFormatter>& formatter, const Id& key);
  void removeAllFormatters();
  size_t count() const;
  // Changes with every store and removal, and no two caches ever share a value (never 0): a
  // formatter found here while the stamp was S is still the cached one while the stamp is S.
  uint64_t stamp() const { return stamp_.load(std::memory_order_acquire); }

private:
  using Storage = std::unordered_map<Id, Ref<NSFormatter>, HB::detail::DictionaryKeyHash, HB::detail::DictionaryKeyEqual>;
  mutable std::shared_mutex mutex_;
  Storage formatters_;
  std::atomic<uint64_t> stamp_;
};
