// NSMutableIndexSet: a set of unsigned indexes that changes in place.
#pragma once

#include "HBFoundation/Platform/Foundation/NSIndexSet.h"

// copy() gives an immutable snapshot.
class NSMutableIndexSet : public NSIndexSet {
  HB_OBJECT(NSMutableIndexSet, NSIndexSet)
public:
  static Ref<NSMutableIndexSet> indexSet();

  void addIndex(uint64_t index);
  void addIndexesInRange(uint64_t location, uint64_t length);
  void addIndexes(const Ref<NSIndexSet>& other);
  void removeIndex(uint64_t index);
  void removeIndexesInRange(uint64_t location, uint64_t length);
  void removeAllIndexes();

  Id copyWithZone(void*) const override;

protected:
  NSMutableIndexSet() = default;
};
