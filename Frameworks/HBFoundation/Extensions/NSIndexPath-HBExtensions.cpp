// NSIndexPath(HBExtensions): the dotted text form and arithmetic on index paths.
#include "HBFoundation/Platform/Foundation/NSIndexPath.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSString.h"

#include <QStringList>

Ref<NSIndexPath> NSIndexPath::indexPathWithString(const QString& string) {
  std::vector<uint64_t> indexes;
  for (const QString& piece : string.split(u'.')) indexes.push_back(uint64_t(NS::integerValue(piece)));
  return indexPathWithIndexes(std::move(indexes));
}

QString NSIndexPath::asString() const {
  QStringList parts;
  for (uint64_t index : indexes_) parts << QString::number(index);
  return parts.join(u'.');
}

uint64_t NSIndexPath::lastIndex() const { return indexes_.empty() ? uint64_t(INT64_MAX) : indexes_.back(); }

bool NSIndexPath::hasPrefix(const Ref<NSIndexPath>& other) const {
  if (!other) return true;
  const auto& prefix = other->indexes_;
  return prefix.size() <= indexes_.size() && std::equal(prefix.begin(), prefix.end(), indexes_.begin());
}

Ref<NSIndexPath> NSIndexPath::indexPathByAddingToLastComponent(int64_t offset) const {
  if (indexes_.empty()) return Ref<NSIndexPath>(const_cast<NSIndexPath*>(this));
  return indexPathByAddingOffsetPosition(offset, indexes_.size() - 1);
}

Ref<NSIndexPath> NSIndexPath::indexPathByAddingOffsetPosition(int64_t offset, uint64_t position) const {
  if (position >= indexes_.size()) {
    NSException::raise(NSRangeException, QStringLiteral("indexPathByAddingOffset:position: position %1 beyond length %2")
                                             .arg(position).arg(indexes_.size()));
  }
  if (offset == 0) return Ref<NSIndexPath>(const_cast<NSIndexPath*>(this));
  std::vector<uint64_t> indexes = indexes_;
  indexes[position] += uint64_t(offset);  // unsigned wrap-around, as the platform's NSUInteger
  return indexPathWithIndexes(std::move(indexes));
}

Ref<NSIndexPath> NSIndexPath::indexPathWithIndexPosition(uint64_t index, uint64_t position) const {
  if (position >= indexes_.size()) {
    NSException::raise(NSRangeException, QStringLiteral("indexPathWithIndex:position: position %1 beyond length %2")
                                             .arg(position).arg(indexes_.size()));
  }
  if (indexes_[position] == index) return Ref<NSIndexPath>(const_cast<NSIndexPath*>(this));
  std::vector<uint64_t> indexes = indexes_;
  indexes[position] = index;
  return indexPathWithIndexes(std::move(indexes));
}
