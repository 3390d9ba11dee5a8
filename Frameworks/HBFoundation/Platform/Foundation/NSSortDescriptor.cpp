// NSSortDescriptor: comparing by key path, and sorting arrays by a list of descriptors.
#include "HBFoundation/Platform/Foundation/NSSortDescriptor.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSMethodEntries.h"

#include <QHash>

#include <algorithm>
#include <numeric>
#include <typeinfo>

HB_IMPLEMENT_CLASS(NSSortDescriptor, NSObject) {}

namespace {

// The type of the platform classes' "compare:" entries, which call compare() itself.
const std::type_info& platformCompareType() {
  static const std::type_info& type = HB::detail::compareEntry().thunk.target_type();
  return type;
}

// Compares values with one descriptor's selector, remembering the entry of the last class
// met, so a sort over values of one class looks the selector up once. The platform's
// "compare:" entries are skipped for the virtual call they make.
class ValueComparer {
public:
  explicit ValueComparer(const NSSortDescriptor* descriptor) : descriptor_(descriptor) {}

  NSComparisonResult operator()(const Id& a, const Id& b) {
    if (!a || !b) return a ? NSOrderedDescending : (b ? NSOrderedAscending : NSOrderedSame);
    if (descriptor_->comparator()) return descriptor_->comparator()(a, b);
    NSClass* cls = a->class_();
    const uint64_t generation = NSClass::tablesGeneration();
    if (cls != lastClass_ || generation != generation_) {
      lastClass_ = cls;
      generation_ = generation;
      lastEntry_ = cls == NSClass::classObject() ? nullptr : cls->instanceMethodForSelector(descriptor_->selector());
      lastIsCompare_ = lastEntry_ && lastEntry_->thunk.target_type() == platformCompareType();
    }
    if (lastIsCompare_) return a->compare(b);
    if (lastEntry_ && lastEntry_->arity == 1) {
      const Id argument[1] = {b};
      return NSComparisonResult(HB::detail::unboxInt64(lastEntry_->thunk(a.get(), argument)));
    }
    if (descriptor_->selector() == HB_SEL("compare:")) return a->compare(b);
    return a->perform<NSComparisonResult>(descriptor_->selector(), b);  // raises: unrecognized selector
  }

private:
  const NSSortDescriptor* descriptor_;
  NSClass* lastClass_ = nullptr;
  uint64_t generation_ = 0;
  const NSMethodEntry* lastEntry_ = nullptr;
  bool lastIsCompare_ = false;
};

std::vector<const NSSortDescriptor*> descriptorsOf(const Ref<NSArray>& descriptors) {
  std::vector<const NSSortDescriptor*> list;
  if (!descriptors) return list;
  for (uint64_t i = 0, n = descriptors->count(); i < n; ++i) {
    const Id item = descriptors->objectAtIndex(i);
    auto* descriptor = dynamic_cast<const NSSortDescriptor*>(item.get());
    HBAssert(descriptor, "sort descriptors must be NSSortDescriptor objects, not %@", item);
    list.push_back(descriptor);  // kept alive by the array
  }
  return list;
}

// Stable sort by the descriptors. Each object's values are read once, before sorting,
// so a comparison costs no key-path evaluation at all.
std::vector<Id> sortedByDescriptors(std::vector<Id> objects, const Ref<NSArray>& descriptors) {
  const std::vector<const NSSortDescriptor*> list = descriptorsOf(descriptors);
  const size_t n = objects.size(), d = list.size();
  if (n < 2 || d == 0) return objects;
  std::vector<Id> values(n * d);
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < d; ++j) values[i * d + j] = list[j]->valueForObject(objects[i]);
  }
  std::vector<ValueComparer> comparers;
  for (const NSSortDescriptor* descriptor : list) comparers.emplace_back(descriptor);
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    for (size_t j = 0; j < d; ++j) {
      NSComparisonResult result = comparers[j](values[a * d + j], values[b * d + j]);
      if (result == NSOrderedSame) continue;
      if (!list[j]->ascending()) result = NSComparisonResult(-result);
      return result == NSOrderedAscending;
    }
    return false;
  });
  std::vector<Id> sorted;
  sorted.reserve(n);
  for (size_t i : order) sorted.push_back(std::move(objects[i]));
  return sorted;
}

}  // namespace

Ref<NSSortDescriptor> NSSortDescriptor::sortDescriptorWithKeyAscending(const QString& key, bool ascending) {
  return alloc()->initWithKeyAscendingSelector(key, ascending, HB_SEL("compare:"));
}

Ref<NSSortDescriptor> NSSortDescriptor::sortDescriptorWithKeyAscendingSelector(const QString& key, bool ascending,
                                                                               SEL selector) {
  return alloc()->initWithKeyAscendingSelector(key, ascending, selector);
}

Ref<NSSortDescriptor> NSSortDescriptor::sortDescriptorWithKeyAscendingComparator(const QString& key, bool ascending,
                                                                                 Comparator comparator) {
  return alloc()->initWithKeyAscendingComparator(key, ascending, std::move(comparator));
}

Ref<NSSortDescriptor> NSSortDescriptor::initWithKeyAscendingSelector(const QString& key, bool ascending, SEL selector) {
  keyPath_ = NSKeyPath::keyPathWithString(key);
  ascending_ = ascending;
  selector_ = selector ? selector : HB_SEL("compare:");
  return this;
}

Ref<NSSortDescriptor> NSSortDescriptor::initWithKeyAscendingComparator(const QString& key, bool ascending,
                                                                       Comparator comparator) {
  HBAssert(bool(comparator), "a sort descriptor needs a comparator");
  keyPath_ = NSKeyPath::keyPathWithString(key);
  ascending_ = ascending;
  comparator_ = std::move(comparator);
  return this;
}

Id NSSortDescriptor::valueForObject(const Id& object) const {
  return keyPath_ ? keyPath_->valueForObject(object) : object;
}

NSComparisonResult NSSortDescriptor::compareValueToValue(const Id& a, const Id& b) const {
  ValueComparer comparer(this);
  const NSComparisonResult result = comparer(a, b);
  return ascending_ ? result : NSComparisonResult(-result);
}

NSComparisonResult NSSortDescriptor::compareObjectToObject(const Id& a, const Id& b) const {
  return compareValueToValue(valueForObject(a), valueForObject(b));
}

Ref<NSSortDescriptor> NSSortDescriptor::reversedSortDescriptor() const {
  Ref<NSSortDescriptor> reversed = alloc();
  reversed->keyPath_ = keyPath_;
  reversed->ascending_ = !ascending_;
  reversed->selector_ = selector_;
  reversed->comparator_ = comparator_;
  return reversed;
}

bool NSSortDescriptor::isEqual(const NSObject* other) const {
  auto* d = dynamic_cast<const NSSortDescriptor*>(other);
  if (!d) return false;
  if (d == this) return true;
  // Comparators cannot be compared; two descriptors with comparators are equal only when identical.
  return !comparator_ && !d->comparator_ && NS::isEqual(keyPath_, d->keyPath_) && ascending_ == d->ascending_ &&
         selector_ == d->selector_;
}

uint64_t NSSortDescriptor::hash() const { return (keyPath_ ? keyPath_->hash() : 0) ^ uint64_t(ascending_); }

QString NSSortDescriptor::description() const {
  return QStringLiteral("(%1, %2, %3)")
      .arg(key().isNull() ? u"(null)"_qs : key(), ascending_ ? u"ascending"_qs : u"descending"_qs,
           comparator_ ? u"(comparator)"_qs : NSStringFromSelector(selector_));
}

// MARK: NSArray(NSSortDescriptorSorting)

Ref<NSArray> NSArray::sortedArrayUsingDescriptors(const Ref<NSArray>& descriptors) const {
  return arrayWithVector(sortedByDescriptors(vector(), descriptors));
}

void NSMutableArray::sortUsingDescriptors(const Ref<NSArray>& descriptors) {
  if (count() < 2) return;
  replaceContentThroughPrimitives(sortedByDescriptors(vector(), descriptors));
}
