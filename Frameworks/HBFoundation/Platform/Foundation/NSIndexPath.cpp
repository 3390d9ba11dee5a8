// NSIndexPath: construction, equality, order and description.
#include "HBFoundation/Platform/Foundation/NSIndexPath.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QStringList>

HB_IMPLEMENT_CLASS(NSIndexPath, NSObject) {}

Ref<NSIndexPath> NSIndexPath::indexPathWithIndex(uint64_t index) { return indexPathWithIndexes({index}); }

Ref<NSIndexPath> NSIndexPath::indexPathWithIndexes(std::vector<uint64_t> indexes) {
  return NSIndexPath::alloc()->initWithIndexes(std::move(indexes));
}

Ref<NSIndexPath> NSIndexPath::initWithIndexes(std::vector<uint64_t> indexes) {
  indexes_ = std::move(indexes);
  return this;
}

uint64_t NSIndexPath::indexAtPosition(uint64_t position) const {
  return position < indexes_.size() ? indexes_[position] : uint64_t(INT64_MAX);
}

Ref<NSIndexPath> NSIndexPath::indexPathByAddingIndex(uint64_t index) const {
  std::vector<uint64_t> indexes = indexes_;
  indexes.push_back(index);
  return indexPathWithIndexes(std::move(indexes));
}

Ref<NSIndexPath> NSIndexPath::indexPathByRemovingLastIndex() const {
  std::vector<uint64_t> indexes = indexes_;
  if (!indexes.empty()) indexes.pop_back();
  return indexPathWithIndexes(std::move(indexes));
}

bool NSIndexPath::isEqual(const NSObject* other) const {
  const auto* path = dynamic_cast<const NSIndexPath*>(other);
  return path && path->indexes_ == indexes_;
}

uint64_t NSIndexPath::hash() const {
  uint64_t h = indexes_.size();
  for (uint64_t index : indexes_) h = h * 31 + index;
  return h;
}

QString NSIndexPath::description() const {
  QStringList parts;
  for (uint64_t index : indexes_) parts << QString::number(index);
  return QStringLiteral("<NSIndexPath> {length = %1, path = %2}").arg(indexes_.size()).arg(parts.join(QStringLiteral(" - ")));
}

NSComparisonResult NSIndexPath::compare(const Id& other) {
  const Ref<NSIndexPath> path = other.as<NSIndexPath>();
  HBAssert(path, "compare needs an index path, not nil or another class");
  const size_t common = std::min(indexes_.size(), path->indexes_.size());
  for (size_t i = 0; i < common; ++i) {
    if (indexes_[i] != path->indexes_[i]) return indexes_[i] < path->indexes_[i] ? NSOrderedAscending : NSOrderedDescending;
  }
  if (indexes_.size() == path->indexes_.size()) return NSOrderedSame;
  return indexes_.size() < path->indexes_.size() ? NSOrderedAscending : NSOrderedDescending;
}
