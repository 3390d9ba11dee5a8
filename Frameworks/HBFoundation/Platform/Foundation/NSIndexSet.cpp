// NSIndexSet: queries over the ranges and the platform's description.
#include "HBFoundation/Platform/Foundation/NSIndexSet.h"

#include "HBFoundation/Platform/Foundation/NSMutableIndexSet.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSMethodEntries.h"

#include <QStringList>

// The platform's public methods, reached by key-value coding ("indexes.count") and perform.
HB_IMPLEMENT_CLASS(NSIndexSet, NSObject) {
  HB::detail::addMethods(b, {
      HB_METHOD_ENTRY("count", NSIndexSet, count),
      HB_METHOD_ENTRY("firstIndex", NSIndexSet, firstIndex),
      HB_METHOD_ENTRY("lastIndex", NSIndexSet, lastIndex),
      HB_METHOD_ENTRY("containsIndex:", NSIndexSet, containsIndex),
      HB_METHOD_ENTRY("containsIndexes:", NSIndexSet, containsIndexes),
  });
}

namespace icl = boost::icl;

Ref<NSIndexSet> NSIndexSet::indexSet() { return alloc(); }

Ref<NSIndexSet> NSIndexSet::indexSetWithIndex(uint64_t index) { return of({index}); }

Ref<NSIndexSet> NSIndexSet::indexSetWithIndexesInRange(uint64_t location, uint64_t length) {
  Ref<NSIndexSet> set = alloc();
  if (length) set->indexes_.add(icl::interval<uint64_t>::closed(location, location + length - 1));
  return set;
}

Ref<NSIndexSet> NSIndexSet::of(std::initializer_list<uint64_t> indexes) {
  Ref<NSIndexSet> set = alloc();
  for (uint64_t i : indexes) set->indexes_.add(i);
  return set;
}

uint64_t NSIndexSet::count() const { return uint64_t(icl::cardinality(indexes_)); }

bool NSIndexSet::containsIndex(uint64_t index) const { return icl::contains(indexes_, index); }

bool NSIndexSet::containsIndexes(const Ref<NSIndexSet>& other) const {
  return !other || icl::contains(indexes_, other->indexes_);
}

uint64_t NSIndexSet::firstIndex() const { return indexes_.empty() ? kNotFound : icl::first(indexes_); }

uint64_t NSIndexSet::lastIndex() const { return indexes_.empty() ? kNotFound : icl::last(indexes_); }

uint64_t NSIndexSet::indexGreaterThanIndex(uint64_t index) const {
  for (const auto& range : indexes_) {
    if (icl::last(range) > index) return std::max(icl::first(range), index + 1);
  }
  return kNotFound;
}

void NSIndexSet::enumerateIndexesUsingBlock(HB::FunctionRef<void(uint64_t, bool&)> block) const {
  bool stop = false;
  for (const auto& range : indexes_) {
    for (uint64_t i = icl::first(range);; ++i) {
      block(i, stop);
      if (stop) return;
      if (i == icl::last(range)) break;
    }
  }
}

bool NSIndexSet::isEqualToIndexSet(const Ref<NSIndexSet>& other) const { return other && indexes_ == other->indexes_; }

bool NSIndexSet::isEqual(const NSObject* other) const {
  auto* set = dynamic_cast<const NSIndexSet*>(other);
  return set && indexes_ == set->indexes_;
}

QString NSIndexSet::description() const {
  if (indexes_.empty()) return QStringLiteral("(no indexes)");
  QStringList parts;
  for (const auto& range : indexes_) {
    const uint64_t first = icl::first(range), last = icl::last(range);
    parts << (first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last));
  }
  return u'(' + parts.join(u' ') + u')';
}

Id NSIndexSet::mutableCopyWithZone(void*) const {
  Ref<NSMutableIndexSet> copy = NSMutableIndexSet::indexSet();
  copy->indexes_ = indexes_;
  return copy;
}
