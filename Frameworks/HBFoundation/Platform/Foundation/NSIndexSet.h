// NSIndexSet: an immutable set of unsigned indexes, kept as ranges.
#pragma once

#include "HBFoundation/Platform/Runtime/HBFunctionRef.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <boost/icl/interval_set.hpp>

#include <cstdint>
#include <initializer_list>

// Immutable; copy answers the receiver. Indexes are kept as joined closed ranges, so a
// range of a million indexes costs one entry. firstIndex/lastIndex answer kNotFound when
// empty, as the platform's NSNotFound.
class NSIndexSet : public NSObject, virtual public NSCopying, virtual public NSMutableCopying {
  HB_OBJECT(NSIndexSet, NSObject)
public:
  static Ref<NSIndexSet> indexSet();
  static Ref<NSIndexSet> indexSetWithIndex(uint64_t index);
  static Ref<NSIndexSet> indexSetWithIndexesInRange(uint64_t location, uint64_t length);
  static Ref<NSIndexSet> of(std::initializer_list<uint64_t> indexes);

  uint64_t count() const;
  bool containsIndex(uint64_t index) const;
  bool containsIndexes(const Ref<NSIndexSet>& other) const;
  uint64_t firstIndex() const;
  uint64_t lastIndex() const;
  uint64_t indexGreaterThanIndex(uint64_t index) const;  // kNotFound when none
  void enumerateIndexesUsingBlock(HB::FunctionRef<void(uint64_t index, bool& stop)> block) const;
  bool isEqualToIndexSet(const Ref<NSIndexSet>& other) const;

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override { return count(); }
  QString description() const override;  // "(no indexes)", "(1-3 7)"
  Id copyWithZone(void*) const override { return Id(const_cast<NSIndexSet*>(this)); }
  Id mutableCopyWithZone(void*) const override;

  static constexpr uint64_t kNotFound = uint64_t(INT64_MAX);

protected:
  NSIndexSet() = default;
  friend class NSMutableIndexSet;
  boost::icl::interval_set<uint64_t> indexes_;
};
