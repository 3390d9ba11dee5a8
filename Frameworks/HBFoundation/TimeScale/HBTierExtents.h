// HBTierExtents: HBFoundation::TierExtents, which shares spare points of a layout among rows or columns.
#pragma once

#include "HBFoundation/Collections/HBInlineVector.h"

#include <cstdint>

namespace HBFoundation {

// One growable row, column or tier of a layout. A plain 32-byte record.
struct TierExtent {
  int64_t index = 0;           // the caller's row, column or tier; the distribution ignores it
  double extent = 0;           // points now; grows in distributeExtent
  double maximumExtent = 0;    // points up to which the entry may grow
  double addedExtent = 0;      // points the distribution added; the caller starts it at 0
};
static_assert(sizeof(TierExtent) == 32, "TierExtent is a 32-byte record");

// An ordered list of entries that share extra extent. Lives on the caller's stack for one
// layout computation: up to five entries sit in the object, more move to the heap. Not for
// sharing between threads.
class TierExtents {
public:
  void addTierExtent(const TierExtent& tierExtent) { entries_.push_back(tierExtent); }

  // Gives every entry that still has room an equal share, round by round, never more than
  // the smallest room of the round, so no entry passes its maximum. Returns what could not
  // be placed. Extra extent of 0.001 or less, or an unbounded one, comes back unchanged.
  double distributeExtent(double extraExtent);

  uint64_t count() const { return entries_.size(); }
  const TierExtent& operator[](uint64_t i) const { return entries_[i]; }
  TierExtent& operator[](uint64_t i) { return entries_[i]; }
  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

private:
  inline_vector<TierExtent, 5> entries_;
};

}  // namespace HBFoundation
