// HBFormatterCacheKey: a formatter cache key that hashes its elements once, when it is made.
#pragma once

#include "HBFoundation/Platform/Foundation/NSArray.h"

#include <vector>

// An array whose elements never change (strings, numbers, NSNull, class objects, plain
// dictionaries of those, and other such keys), so its hash is worked out once rather than at
// every lookup in a formatter cache: value types fetch their formatter for every cell they
// show. Equal to, and hashes like, a plain array of the same elements. Immutable; may be
// shared between threads.
class HBFormatterCacheKey : public NSArray {
  HB_OBJECT(HBFormatterCacheKey, NSArray)
public:
  // Nil when some element may change (a mutable string or collection, any other object):
  // its hash could not be kept.
  static Ref<HBFormatterCacheKey> keyWithVector(std::vector<Id> objects);

  // The kept hash where a fresh walk would give it; deeper inside other collections' hashes,
  // where the walk stops early, NSArray's.
  uint64_t hash() const override;
  // Levels of collections in the key, itself included: 1 for a key of strings and numbers.
  int collectionDepth() const { return depth_; }

protected:
  HBFormatterCacheKey() = default;

private:
  uint64_t hash_ = 0;
  int depth_ = 1;  // levels of collections, the key included
};
