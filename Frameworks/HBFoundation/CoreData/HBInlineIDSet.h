// HB::InlineIDSet: a small set of object references with inline places and an overflow hash set.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <sparsehash/dense_hash_set>

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace HB {

namespace detail {
// The deleted key of every overflow set: an address no object ever has.
NSObject* inlineIDSetDeletedKey();
}  // namespace detail

// Holds each object once, strongly. The first N objects live in places filled from the front
// without gaps (the first empty place ends the inline part); further objects go to an overflow
// hash set keyed by identity, which exists only while all places are full and holds something.
// Most properties have a handful of dependents, so the common case allocates nothing.
// Not thread-safe: used on one context's queue.
template <size_t N>
class InlineIDSet {
public:
  InlineIDSet() = default;
  InlineIDSet(const InlineIDSet&) = delete;
  InlineIDSet& operator=(const InlineIDSet&) = delete;
  InlineIDSet(InlineIDSet&& other) noexcept : places_(std::move(other.places_)), overflow_(std::move(other.overflow_)) {}
  InlineIDSet& operator=(InlineIDSet&& other) noexcept {
    if (this != &other) {
      clear();
      places_ = std::move(other.places_);
      overflow_ = std::move(other.overflow_);
    }
    return *this;
  }
  ~InlineIDSet() { clear(); }

  void insert(NSObject* object) {
    if (!object) return;
    for (auto& place : places_) {
      if (!place) {
        place = Id(object);
        return;
      }
      if (place.get() == object) return;
    }
    if (!overflow_) {
      overflow_ = std::make_unique<Overflow>();
      overflow_->set_empty_key(nullptr);
      overflow_->set_deleted_key(detail::inlineIDSetDeletedKey());
    }
    if (overflow_->insert(object).second) HB::detail::retainObject(object);
  }

  void erase(NSObject* object) {
    if (!object) return;
    for (size_t i = 0; i < N && places_[i]; ++i) {
      if (places_[i].get() != object) continue;
      Id released = std::move(places_[i]);
      for (size_t j = i + 1; j < N && places_[j]; ++j) places_[j - 1] = std::move(places_[j]);
      // The last filled place is now empty; refill it from the overflow.
      size_t last = 0;
      while (last < N && places_[last]) ++last;
      if (overflow_ && last < N) {
        auto it = overflow_->begin();
        places_[last] = Ref<NSObject>::adopt(*it);  // takes over the overflow's reference
        overflow_->erase(it);
        if (overflow_->empty()) overflow_.reset();
      }
      return;
    }
    if (overflow_) {
      auto it = overflow_->find(object);
      if (it != overflow_->end()) {
        overflow_->erase(it);
        HB::detail::releaseObject(object);
        if (overflow_->empty()) overflow_.reset();
      }
    }
  }

  bool contains(NSObject* object) const {
    for (size_t i = 0; i < N && places_[i]; ++i)
      if (places_[i].get() == object) return true;
    return overflow_ && overflow_->find(object) != overflow_->end();
  }
  bool empty() const { return !places_[0]; }
  size_t size() const {
    size_t n = 0;
    while (n < N && places_[n]) ++n;
    return n + (overflow_ ? overflow_->size() : 0);
  }
  bool hasOverflow() const { return overflow_ != nullptr; }

  // Places first, then (only when all places are full) the overflow.
  template <typename F>
  void enumerate(F&& function) const {
    for (size_t i = 0; i < N && places_[i]; ++i) function(places_[i].get());
    if (overflow_)
      for (NSObject* object : *overflow_) function(object);
  }

  // Empties the set before calling anything: the overflow's objects first, then the places' in
  // place order. Objects inserted while the function runs stay in the set.
  template <typename F>
  void enumerateAndClear(F&& function) {
    std::array<Id, N> local = std::move(places_);
    places_ = {};
    std::unique_ptr<Overflow> overflow = std::move(overflow_);
    if (overflow) {
      std::vector<Id> members;
      members.reserve(overflow->size());
      for (NSObject* object : *overflow) members.push_back(Ref<NSObject>::adopt(object));
      overflow.reset();
      for (const Id& object : members) function(object.get());
    }
    for (const Id& object : local) {
      if (!object) break;
      function(object.get());
    }
  }

  void clear() {
    for (auto& place : places_) place = nullptr;
    if (overflow_) {
      for (NSObject* object : *overflow_) HB::detail::releaseObject(object);
      overflow_.reset();
    }
  }

private:
  struct PointerHash {
    size_t operator()(const NSObject* p) const { return std::hash<const NSObject*>()(p); }
  };
  using Overflow = google::dense_hash_set<NSObject*, PointerHash>;
  std::array<Id, N> places_{};
  std::unique_ptr<Overflow> overflow_;
};

}  // namespace HB
