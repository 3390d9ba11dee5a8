// NSSortDescriptor: how to order objects by the value of a key path.
#pragma once

#include "HBFoundation/Platform/Foundation/NSKeyPath.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <QString>

#include <functional>

// Immutable; any thread. Values are read through a pre-resolved NSKeyPath and compared
// with the comparator when one is given, else by performing the selector (default
// "compare:") on the first value through the method table; a class without an entry for
// "compare:" uses NSObject::compare, the virtual. Nil sorts before any value when ascending
// (two nils are the same); NSNull is an ordinary value. Descending reverses the result.
class NSSortDescriptor : public NSObject, virtual public NSCopying {
  HB_OBJECT(NSSortDescriptor, NSObject)
public:
  using Comparator = std::function<NSComparisonResult(const Id&, const Id&)>;

  static Ref<NSSortDescriptor> sortDescriptorWithKeyAscending(const QString& key, bool ascending);
  static Ref<NSSortDescriptor> sortDescriptorWithKeyAscendingSelector(const QString& key, bool ascending, SEL selector);
  static Ref<NSSortDescriptor> sortDescriptorWithKeyAscendingComparator(const QString& key, bool ascending,
                                                                        Comparator comparator);
  // A nil key compares the objects themselves.
  Ref<NSSortDescriptor> initWithKeyAscendingSelector(const QString& key, bool ascending, SEL selector);
  Ref<NSSortDescriptor> initWithKeyAscendingComparator(const QString& key, bool ascending, Comparator comparator);

  QString key() const { return keyPath_ ? keyPath_->string() : QString(); }
  const Ref<NSKeyPath>& keyPath() const { return keyPath_; }
  bool ascending() const { return ascending_; }
  SEL selector() const { return selector_; }  // nullptr with a comparator
  const Comparator& comparator() const { return comparator_; }

  Id valueForObject(const Id& object) const;  // the key path's value; the object without a key
  // Orders two values read from objects (the second half of compareObjectToObject).
  NSComparisonResult compareValueToValue(const Id& a, const Id& b) const;
  NSComparisonResult compareObjectToObject(const Id& a, const Id& b) const;
  Ref<NSSortDescriptor> reversedSortDescriptor() const;

  bool isEqual(const NSObject* other) const override;  // key, direction and selector
  uint64_t hash() const override;
  QString description() const override;  // "(duration, ascending, compare:)"
  Id copyWithZone(void*) const override { return Id(const_cast<NSSortDescriptor*>(this)); }

protected:
  NSSortDescriptor() = default;

private:
  Ref<NSKeyPath> keyPath_;
  bool ascending_ = true;
  SEL selector_ = nullptr;
  Comparator comparator_;
};
