// HBValueTypeFormatterCache: lookups under a shared lock; objects released outside it.
#include "HBFoundation/ValueTypes/HBValueTypeFormatterCache.h"

#include "HBFoundation/Platform/Foundation/NSCollection-Internal.h"

#include <mutex>
#include <utility>

namespace {

// Stamps come from one counter for all caches, so a cache made where another was freed never
// repeats that one's stamps.
uint64_t newStamp() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

HBValueTypeFormatterCache::HBValueTypeFormatterCache() : stamp_(newStamp()) {}
HBValueTypeFormatterCache::~HBValueTypeFormatterCache() = default;

Ref<NSFormatter> HBValueTypeFormatterCache::formatterForKey(const Id& key) const {
  if (!key) return nullptr;
  const std::shared_lock lock(mutex_);
  const auto it = formatters_.find(key);
  return it == formatters_.end() ? nullptr : it->second;
}

void HBValueTypeFormatterCache::setFormatterForKey(const Ref<NSFormatter>& formatter, const Id& key) {
  HB::detail::requireNonNil(key, "-[HBValueTypeFormatterCache setFormatter:forKey:] key");
  // Copied and released outside the lock: either may run arbitrary code.
  Id copiedKey = formatter ? key->copy() : Id();
  Ref<NSFormatter> replaced;
  Storage::node_type removed;
  const std::unique_lock lock(mutex_);
  const auto it = formatters_.find(key);
  // Stamped while the lock is held, before any reader can find the change.
  stamp_.store(newStamp(), std::memory_order_release);
  if (!formatter) {
    if (it != formatters_.end()) removed = formatters_.extract(it);
    return;
  }
  if (it != formatters_.end()) {
    replaced = std::exchange(it->second, formatter);
    return;
  }
  formatters_.emplace(std::move(copiedKey), formatter);
}

void HBValueTypeFormatterCache::removeAllFormatters() {
  Storage removed;
  const std::unique_lock lock(mutex_);
  stamp_.store(newStamp(), std::memory_order_release);
  removed.swap(formatters_);
}

size_t HBValueTypeFormatterCache::count() const {
  const std::shared_lock lock(mutex_);
  return formatters_.size();
}
