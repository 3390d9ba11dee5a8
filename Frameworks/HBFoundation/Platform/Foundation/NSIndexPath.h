// NSIndexPath: an immutable list of indexes naming a place in a tree of nested arrays.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <vector>

// Immutable; any thread may share one. Equality and hash by the indexes; compare orders
// index by index, a prefix first, as on the platform.
class NSIndexPath : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSIndexPath, NSObject)
public:
  static Ref<NSIndexPath> indexPathWithIndex(uint64_t index);
  static Ref<NSIndexPath> indexPathWithIndexes(std::vector<uint64_t> indexes);
  static Ref<NSIndexPath> of(std::initializer_list<uint64_t> indexes) { return indexPathWithIndexes(indexes); }
  Ref<NSIndexPath> init() { return this; }  // the empty path
  Ref<NSIndexPath> initWithIndexes(std::vector<uint64_t> indexes);

  uint64_t length() const { return indexes_.size(); }
  uint64_t indexAtPosition(uint64_t position) const;  // INT64_MAX (not found) beyond the end
  const std::vector<uint64_t>& indexes() const { return indexes_; }
  Ref<NSIndexPath> indexPathByAddingIndex(uint64_t index) const;
  Ref<NSIndexPath> indexPathByRemovingLastIndex() const;  // the empty path stays empty

  bool isEqual(const NSObject* other) const override;
  uint64_t hash() const override;
  QString description() const override;  // "<NSIndexPath> {length = 2, path = 1 - 4}"
  NSComparisonResult compare(const Id& other) override;  // other an index path, not nil
  Id copyWithZone(void*) const override { return Id(const_cast<NSIndexPath*>(this)); }

  // MARK: NSIndexPath(HBExtensions)
  // Defined in HBFoundation/Extensions/NSIndexPath-HBExtensions.cpp.

  // The integer values of the "."-separated pieces (a piece without leading digits gives 0,
  // a negative one wraps as the platform's unsigned index); "" gives the path (0).
  static Ref<NSIndexPath> indexPathWithString(const QString& string);
  QString asString() const;          // "1.2.3"; "" for the empty path
  uint64_t lastIndex() const;        // INT64_MAX (not found) for the empty path
  bool hasPrefix(const Ref<NSIndexPath>& other) const;  // true for a nil or empty other
  // The empty path has no last index: it is returned unchanged.
  Ref<NSIndexPath> indexPathByAddingToLastComponent(int64_t offset) const;
  // Offset 0 answers the receiver; a position beyond the end raises NSRangeException.
  Ref<NSIndexPath> indexPathByAddingOffsetPosition(int64_t offset, uint64_t position) const;
  // The receiver when the index is already there; a position beyond the end raises.
  Ref<NSIndexPath> indexPathWithIndexPosition(uint64_t index, uint64_t position) const;

protected:
  NSIndexPath() = default;

private:
  std::vector<uint64_t> indexes_;
};
