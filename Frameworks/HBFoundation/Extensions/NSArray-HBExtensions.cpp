// NSArray(HBExtensions): the block family on arrays, sorting by the system's descriptors,
// comparisons, derived arrays, change splitting, pair and asynchronous enumeration, and the
// array description used in logs.
#include "HBFoundation/Extensions/NSArray-HBExtensions-Internal.h"

#include "HBFoundation/Platform/Foundation/NSCollection-Internal.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSSortDescriptor.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TreeController/HBSortDescriptor.h"

#include <QStringList>

#include <algorithm>
#include <atomic>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace {

using EqualSet = std::unordered_set<Id, NS::EqualHash, NS::EqualTo>;

// MARK: Enumerables
// What an enumerable argument yields: an array its elements, a set its members, a dictionary
// its keys (its fast enumeration), NSNull and nil nothing, any other object itself. A local
// stand-in for NSObject::enumerable(), which NSObject(HBExtensions) provides.
void forEachInEnumerable(const Id& enumerable, HB::FunctionRef<void(const Id&, bool&)> block) {
  if (!enumerable || NS::isNull(enumerable)) return;
  bool stop = false;
  if (auto* array = dynamic_cast<const NSArray*>(enumerable.get())) {
    array->enumerateObjectsUsingBlock([&](const Id& element, uint64_t, bool& s) { block(element, s); });
  } else if (auto* set = dynamic_cast<const NSSet*>(enumerable.get())) {
    set->enumerateObjectsUsingBlock(block);
  } else if (auto* dictionary = dynamic_cast<const NSDictionary*>(enumerable.get())) {
    dictionary->enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id&, bool& s) { block(key, s); });
  } else {
    block(enumerable, stop);
  }
}

uint64_t elementCountOfEnumerable(const Id& enumerable) {
  if (!enumerable || NS::isNull(enumerable)) return 0;
  return NS::count(enumerable);
}

// MARK: Per-element operations of NSObject(HBExtensions)
// Until those are members of every object, they are reached through the classes that have
// them here and through the method table ("debugTitle", "deepMutableCopy").

QString shortDescriptionOf(const Id& object) {
  if (object && object->respondsToSelector(HB_SEL("debugTitle"))) return object->perform<QString>(HB_SEL("debugTitle"));
  return NS::description(object);
}

bool isEqualFuzzy(const Id& a, const Id& b) { return a ? a->isEqualFuzzy(b) : !b; }

// MARK: Comparing by descriptors

// One descriptor of a list: HBSortDescriptor, or the platform's NSSortDescriptor, which
// answers the same two questions.
struct DescriptorEntry {
  const HBSortDescriptor* system = nullptr;
  const NSSortDescriptor* platform = nullptr;
  Id valueForObject(const Id& object) const {
    if (system) return system->valueForObject(object);
    return object ? platform->valueForObject(object) : Id();
  }
  bool ascending() const { return system ? system->ascending() : platform->ascending(); }
};

std::vector<DescriptorEntry> descriptorEntries(const Ref<NSArray>& descriptors) {
  std::vector<DescriptorEntry> entries;
  if (!descriptors) return entries;
  for (const Id& item : *descriptors) {
    DescriptorEntry entry{dynamic_cast<const HBSortDescriptor*>(item.get()),
                          dynamic_cast<const NSSortDescriptor*>(item.get())};
    HBAssert(entry.system || entry.platform, "sort descriptors must be HBSortDescriptor or NSSortDescriptor, not %@",
             item);
    entries.push_back(entry);  // kept alive by the array
  }
  return entries;
}

// Orders two present values: compare:locale: when the first answers it, else compare:, else
// the same. Classes without compare are learnt from the root's "unrecognized selector" and
// remembered for the rest of one sort.
class ValueComparer {
public:
  explicit ValueComparer(const Id& locale) : locale_(locale) {}

  NSComparisonResult operator()(const Id& first, const Id& second) {
    if (first->respondsToSelector(HB_SEL("compare:locale:"))) {
      return sign(first->perform<int64_t>(HB_SEL("compare:locale:"), second, locale_));
    }
    if (first->respondsToSelector(HB_SEL("compare:"))) return sign(first->perform<int64_t>(HB_SEL("compare:"), second));
    NSClass* cls = first->class_();
    if (notComparable_.count(cls)) return NSOrderedSame;
    try {
      return sign(first->compare(second));
    } catch (const HB::ExceptionBox& e) {
      // Only the root's refusal means "does not answer compare:"; a class that has compare
      // and refuses this argument is a programming error and goes on.
      if (e.name() != NSInvalidArgumentException || !e.reason().contains(u" compare:]: unrecognized selector"_qs)) throw;
      notComparable_.insert(cls);
      return NSOrderedSame;
    }
  }

private:
  static NSComparisonResult sign(int64_t result) { return NSComparisonResult((result > 0) - (result < 0)); }
  Id locale_;
  std::unordered_set<NSClass*> notComparable_;
};

// The rule for one descriptor's pair of values, direction included.
NSComparisonResult compareDescriptorValues(const Id& first, const Id& second, bool ascending, ValueComparer& comparer) {
  // A missing value sorts after a present one in both directions.
  if (!first) return second ? NSOrderedDescending : NSOrderedSame;
  if (!second) return NSOrderedAscending;
  return ascending ? comparer(first, second) : comparer(second, first);
}

}  // namespace

namespace HB::detail {

Id deepMutableCopyOf(const Id& element) {
  if (auto* array = dynamic_cast<const NSArray*>(element.get())) return array->deepMutableCopy();
  if (auto* dictionary = dynamic_cast<const NSDictionary*>(element.get())) return dictionary->deepMutableCopy();
  if (element->respondsToSelector(HB_SEL("deepMutableCopy"))) return element->perform<Id>(HB_SEL("deepMutableCopy"));
  if (dynamic_cast<const NSMutableCopying*>(element.get())) return element->mutableCopy();
  if (dynamic_cast<const NSCopying*>(element.get())) return element->copy();
  return element;
}

std::vector<Id> sortedByDescriptors(std::vector<Id> objects, const Ref<NSArray>& descriptors, const Id& locale,
                                    NSArray::Mapping mapping) {
  const std::vector<DescriptorEntry> entries = descriptorEntries(descriptors);
  const size_t n = objects.size(), d = entries.size();
  if (n < 2 || d == 0) return objects;
  std::vector<Id> values(n * d);
  for (size_t i = 0; i < n; ++i) {
    const Id mapped = mapping ? mapping(objects[i]) : objects[i];
    for (size_t j = 0; j < d; ++j) values[i * d + j] = entries[j].valueForObject(mapped);
  }
  ValueComparer comparer(locale);
  std::vector<size_t> order(n);
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    for (size_t j = 0; j < d; ++j) {
      const NSComparisonResult result =
          compareDescriptorValues(values[a * d + j], values[b * d + j], entries[j].ascending(), comparer);
      if (result != NSOrderedSame) return result == NSOrderedAscending;
    }
    return false;
  });
  std::vector<Id> sorted;
  sorted.reserve(n);
  for (size_t i : order) sorted.push_back(std::move(objects[i]));
  return sorted;
}

}  // namespace HB::detail

// MARK: Class-level operations

Ref<NSArray> NSArray::ClassMethods::arrayWithEnumerable(const Id& enumerable) const {
  if (auto* array = dynamic_cast<const NSArray*>(enumerable.get())) {
    const Ref<NSArray> made = self()->createInstance().as<NSArray>();
    HBAssert(made, "arrayWithEnumerable needs an array class, not %@", Id(self()));
    if (auto mutableArray = made.as<NSMutableArray>()) {
      mutableArray->addObjectsFromArray(Ref<NSArray>(const_cast<NSArray*>(array)));
      return mutableArray;
    }
    return made->initWithVector(array->vector());
  }
  Ref<NSMutableArray> result = NSMutableArray::arrayWithCapacity(elementCountOfEnumerable(enumerable));
  forEachInEnumerable(enumerable, [&](const Id& element, bool&) { result->addObject(element); });
  return result;
}

Ref<NSMutableArray> NSArray::arrayWithCountGenerator(uint64_t count, HB::FunctionRef<Id(uint64_t, bool&)> generator) {
  Ref<NSMutableArray> result = NSMutableArray::arrayWithCapacity(count);
  bool stop = false;
  for (uint64_t i = 0; i < count; ++i) {
    const Id generated = generator(i, stop);
    if (stop) break;  // the stopping call's result is dropped
    result->addObject(generated ? generated : Id(NSNull::null()));
  }
  return result;
}

NSComparisonResult NSArray::compareObjectWithObjectUsingDescriptorsLocaleMapping(const Id& a, const Id& b,
                                                                                 const Ref<NSArray>& descriptors,
                                                                                 const Id& locale, Mapping mapping) {
  const Id first = mapping ? mapping(a) : a;
  const Id second = mapping ? mapping(b) : b;
  ValueComparer comparer(locale);
  for (const DescriptorEntry& entry : descriptorEntries(descriptors)) {
    const NSComparisonResult result =
        compareDescriptorValues(entry.valueForObject(first), entry.valueForObject(second), entry.ascending(), comparer);
    if (result != NSOrderedSame) return result;
  }
  return NSOrderedSame;
}

Ref<NSArray> NSArray::sortedArrayUsingDescriptorsLocaleMapping(const Ref<NSArray>& descriptors, const Id& locale,
                                                               Mapping mapping) const {
  if (NS::count(descriptors) == 0) return copy().as<NSArray>();
  return arrayWithVector(HB::detail::sortedByDescriptors(vector(), descriptors, locale, mapping));
}

// MARK: The block family

bool NSArray::all(Test test) const {
  const uint64_t n = count();
  for (uint64_t i = 0; i < n; ++i) {
    if (!test(objectAtIndex(i))) return false;
  }
  return true;
}

bool NSArray::any(Test test) const { return bool(match(test)); }

Id NSArray::match(Test test) const {
  const uint64_t n = count();
  for (uint64_t i = 0; i < n; ++i) {
    Id element = objectAtIndex(i);
    if (test(element)) return element;
  }
  return nullptr;
}

Ref<NSArray> NSArray::select(Test test) const {
  const uint64_t n = count();
  Ref<NSMutableArray> result;  // started at the first element that fails
  for (uint64_t i = 0; i < n; ++i) {
    const Id element = objectAtIndex(i);
    if (test(element)) {
      if (result) result->addObject(element);
    } else if (!result) {
      result = NSMutableArray::arrayWithCapacity(n);
      for (uint64_t k = 0; k < i; ++k) result->addObject(objectAtIndex(k));
    }
  }
  return result ? Ref<NSArray>(result) : copy().as<NSArray>();
}

void NSArray::partitionIntoMatchesMissesBlock(Ref<NSArray>* matches, Ref<NSArray>* misses, Test test) const {
  std::vector<Id> hits, others;
  for (const Id& element : *this) (test(element) ? hits : others).push_back(element);
  if (matches) *matches = arrayWithVector(std::move(hits));
  if (misses) *misses = arrayWithVector(std::move(others));
}

namespace {

// The lazy mapping walk: no result array while every result is its very element. `keep`
// answers what to append for a result (nil: nothing) and whether the result counts as
// different from the element.
template <class Keep>
Ref<NSArray> mapLazily(const NSArray* array, NSArray::Mapping mapping, Keep keep) {
  const uint64_t n = array->count();
  Ref<NSMutableArray> result;
  for (uint64_t i = 0; i < n; ++i) {
    const Id element = array->objectAtIndex(i);
    const Id mapped = mapping(element);
    auto [appended, different] = keep(element, mapped);
    if (different && !result) {
      result = NSMutableArray::arrayWithCapacity(n);
      for (uint64_t k = 0; k < i; ++k) result->addObject(array->objectAtIndex(k));
    }
    if (result && appended) result->addObject(appended);
  }
  return result ? Ref<NSArray>(result) : array->copy().as<NSArray>();
}

}  // namespace

Ref<NSArray> NSArray::map(Mapping mapping) const {
  return mapLazily(this, mapping, [](const Id& element, const Id& mapped) {
    return std::pair<Id, bool>(mapped ? mapped : Id(NSNull::null()), mapped != element);
  });
}

Ref<NSArray> NSArray::mapWithoutNull(Mapping mapping) const {
  return mapLazily(this, mapping,
                   [](const Id& element, const Id& mapped) { return std::pair<Id, bool>(mapped, mapped != element); });
}

Ref<NSArray> NSArray::mapWithUniquing(Mapping mapping) const {
  EqualSet seen;
  seen.reserve(count());
  return mapLazily(this, mapping, [&](const Id& element, const Id& mapped) {
    if (!mapped || !seen.insert(mapped).second) return std::pair<Id, bool>(nullptr, true);  // left out
    return std::pair<Id, bool>(mapped, mapped != element);
  });
}

Ref<NSMutableSet> NSArray::mapToSet(Mapping mapping) const {
  Ref<NSMutableSet> result = NSMutableSet::set();
  for (const Id& element : *this) {
    if (const Id mapped = mapping(element)) result->addObject(mapped);
  }
  return result;
}

// MARK: Comparisons and tests

NSComparisonResult NSArray::compare(const Id& other) {
  if (!other) return NSOrderedDescending;
  auto* array = dynamic_cast<const NSArray*>(other.get());
  if (!array) {
    NSException::raiseFormat(NSInvalidArgumentException, u"-[%@ compare:]: cannot compare an array with %@"_qs,
                             className(), other);
  }
  const uint64_t n = count(), m = array->count();
  for (uint64_t i = 0; i < std::min(n, m); ++i) {
    const NSComparisonResult result = objectAtIndex(i)->compare(array->objectAtIndex(i));
    if (result != NSOrderedSame) return NSComparisonResult((result > 0) - (result < 0));
  }
  return n < m ? NSOrderedAscending : (n > m ? NSOrderedDescending : NSOrderedSame);
}

Ref<NSMutableArray> NSArray::arrayFilteredWithClassName(const QString& className) const {
  Ref<NSMutableArray> result = NSMutableArray::array();
  const NSClass* cls = NSClassFromString(className);
  if (!cls) return result;
  for (const Id& element : *this) {
    if (element->isKindOfClass(cls)) result->addObject(element);
  }
  return result;
}

bool NSArray::containsObjects(const Id& enumerable) const {
  bool all = true;
  forEachInEnumerable(enumerable, [&](const Id& element, bool& stop) {
    if (!containsObject(element)) all = false, stop = true;
  });
  return all;
}

bool NSArray::containsObjectsOfClass(const NSClass* cls) const {
  if (!cls) return false;
  return any([&](const Id& element) { return element->isKindOfClass(cls); });
}

bool NSArray::containsObjectsOfClassWithName(const QString& className) const {
  return containsObjectsOfClass(NSClassFromString(className));
}

bool NSArray::containsObjectIdenticalTo(const Id& object) const { return indexOfObjectIdenticalTo(object) != kNotFound; }

bool NSArray::containsMixedObjects() const {
  const uint64_t n = count();
  if (n < 2) return false;
  const Id first = objectAtIndex(0);
  for (uint64_t i = 1; i < n; ++i) {
    const Id element = objectAtIndex(i);
    if (element != first && !NS::isEqual(element, first)) return true;
  }
  return false;
}

bool NSArray::isSimilarToArrayUsingPredicate(const Ref<NSArray>& other,
                                             HB::FunctionRef<bool(const Id&, const Id&)> test) const {
  const uint64_t n = count();
  if (NS::count(other) != n) return false;  // nil counts as empty, as on the platform
  for (uint64_t i = 0; i < n; ++i) {
    if (!test(objectAtIndex(i), other->objectAtIndex(i))) return false;
  }
  return true;
}

bool NSArray::isEqualFuzzy(const Id& other) {
  auto* array = dynamic_cast<const NSArray*>(other.get());
  if (!array || array->count() != count()) return false;
  return isSimilarToArrayUsingPredicate(Ref<NSArray>(const_cast<NSArray*>(array)),
                                        [](const Id& a, const Id& b) { return ::isEqualFuzzy(a, b); });
}

bool NSArray::isContentIdenticalToContentOfArray(const Ref<NSArray>& other) const {
  return isSimilarToArrayUsingPredicate(other, [](const Id& a, const Id& b) { return a == b; });
}

Id NSArray::objectBehindFirstOccurrenceOfObject(const Id& object) const {
  const uint64_t index = indexOfObject(object);
  if (index == kNotFound || index + 1 >= count()) return nullptr;
  return objectAtIndex(index + 1);
}

// MARK: Derived arrays

Ref<NSArray> NSArray::subarrayFromIndex(uint64_t index) const {
  const uint64_t n = count();
  if (index > n) HB::detail::raiseIndexBeyondBounds("-[NSArray subarrayFromIndex:]", index, n);
  return subarrayWithRange(index, n - index);
}

Ref<NSArray> NSArray::subarrayToIndex(uint64_t index) const {
  const uint64_t n = count();
  if (index > n) HB::detail::raiseIndexBeyondBounds("-[NSArray subarrayToIndex:]", index, n);
  return subarrayWithRange(0, index);
}

Ref<NSMutableArray> NSArray::reversedArray() const {
  const uint64_t n = count();
  Ref<NSMutableArray> result = NSMutableArray::arrayWithCapacity(n);
  for (uint64_t i = n; i-- > 0;) result->addObject(objectAtIndex(i));
  return result;
}

Ref<NSArray> NSArray::allObjects() const { return copy().as<NSArray>(); }

Ref<NSArray> NSArray::nilIfEmpty() const { return count() ? Ref<NSArray>(const_cast<NSArray*>(this)) : nullptr; }

Ref<NSSet> NSArray::asSet() { return NSSet::setWithArray(Ref<NSArray>(const_cast<NSArray*>(this))); }

Ref<NSArray> NSArray::arrayByRemovingObject(const Id& object) const {
  return mapWithoutNull([&](const Id& element) { return NS::isEqual(element, object) ? Id() : element; });
}

Ref<NSArray> NSArray::arrayByRemovingObjectsInArray(const Ref<NSArray>& array) const {
  if (!array) return copy().as<NSArray>();
  return select([&](const Id& element) { return !array->containsObject(element); });
}

Ref<NSArray> NSArray::arrayByRemovingNull() const {
  return select([](const Id& element) { return !NS::isNull(element); });
}

Ref<NSArray> NSArray::arrayByRemovingFirstObject() const {
  const uint64_t n = count();
  if (n == 0) HB::detail::raiseIndexBeyondBounds("-[NSArray arrayByRemovingFirstObject]", 0, 0);
  return subarrayWithRange(1, n - 1);
}

Ref<NSArray> NSArray::arrayByRemovingLastObject() const {
  const uint64_t n = count();
  if (n == 0) HB::detail::raiseIndexBeyondBounds("-[NSArray arrayByRemovingLastObject]", 0, 0);
  return subarrayWithRange(0, n - 1);
}

Ref<NSMutableArray> NSArray::deepMutableCopy() const {
  Ref<NSMutableArray> result = NSMutableArray::arrayWithCapacity(count());
  for (const Id& element : *this) result->addObject(HB::detail::deepMutableCopyOf(element));
  return result;
}

bool NSArray::splitWithChangeArrayAddedObjectsRemovedObjects(const Ref<NSArray>& changed, Ref<NSMutableArray>* added,
                                                             Ref<NSMutableArray>* removed) const {
  // Nil counts as an empty list here, so an empty old list against nil is no change.
  if (changed.get() == this || isContentIdenticalToContentOfArray(changed)) return false;
  if (!changed) {
    if (added) *added = nullptr;
    if (removed) *removed = NSMutableArray::arrayWithArray(Ref<NSArray>(const_cast<NSArray*>(this)));
    return true;
  }
  const auto withoutElementsOf = [](const NSArray* list, const NSArray* other) {
    EqualSet members;
    for (const Id& element : *other) members.insert(element);
    Ref<NSMutableArray> result = NSMutableArray::arrayWithCapacity(list->count());
    for (const Id& element : *list) {
      if (!members.count(element)) result->addObject(element);
    }
    return result;
  };
  if (added) *added = withoutElementsOf(changed.get(), this);
  if (removed) *removed = withoutElementsOf(this, changed.get());
  return true;
}

// MARK: Enumerations

void NSArray::enumerateCombinationPairsUsingBlock(HB::FunctionRef<void(const Id&, const Id&, bool&)> block) const {
  // Element → partners already visited, both directions, so equal values pair up once.
  std::unordered_map<Id, EqualSet, NS::EqualHash, NS::EqualTo> visited;
  bool stop = false;
  for (uint64_t i = 0; i < count(); ++i) {  // the count is read anew: the block may change it
    for (uint64_t j = i + 1; j < count(); ++j) {
      const Id first = objectAtIndex(i), second = objectAtIndex(j);
      if (NS::isEqual(first, second)) continue;
      EqualSet& partners = visited[first];
      if (partners.count(second)) continue;
      if (partners.empty()) partners.reserve(count() - 1);
      partners.insert(second);
      visited[second].insert(first);
      block(first, second, stop);
      if (stop) return;
    }
  }
}

namespace {

// One asynchronous visit. A continuation called before the visitor returns is taken up by
// the loop in visitFrom instead of recursing, so a long array visited synchronously does not
// deepen the stack; one called later (any thread) resumes the visit itself. The per-step
// handshake decides who goes on, without locking.
struct AsyncVisit : std::enable_shared_from_this<AsyncVisit> {
  enum Step : int { VisitorRunning, ContinuedInside, VisitorReturned };

  Ref<NSArray> array;
  NSArray::AsyncVisitor visitor;
  NSArray::AsyncCompletion completion;
  uint64_t index = 0;
  Ref<NSError> lastError;
  bool stopped = false;
  Ref<NSError> stopError;
  std::atomic<int> step{VisitorRunning};

  void visitFrom() {
    for (;;) {
      if (stopped) return completion(false, stopError);
      if (index >= array->count()) return completion(true, lastError);
      step.store(VisitorRunning, std::memory_order_relaxed);
      auto self = shared_from_this();
      visitor(array->objectAtIndex(index), [self](bool stop, const Ref<NSError>& error) { self->continueWith(stop, error); });
      int expected = VisitorRunning;
      if (step.compare_exchange_strong(expected, VisitorReturned, std::memory_order_acq_rel)) return;  // continues later
    }
  }

  void continueWith(bool stop, const Ref<NSError>& error) {
    if (stop) {
      stopped = true;
      stopError = error;
    } else {
      if (error) lastError = error;
      ++index;
    }
    int expected = VisitorRunning;
    if (step.compare_exchange_strong(expected, ContinuedInside, std::memory_order_acq_rel)) return;  // the loop goes on
    visitFrom();
  }
};

}  // namespace

void NSArray::asynchronouslyEnumerateObjectsUsingBlockCompletionHandler(AsyncVisitor visitor,
                                                                         AsyncCompletion completion) const {
  asynchronouslyVisitObjectAtIndexLastErrorUsingBlockCompletionHandler(0, nullptr, std::move(visitor),
                                                                       std::move(completion));
}

void NSArray::asynchronouslyVisitObjectAtIndexLastErrorUsingBlockCompletionHandler(uint64_t index,
                                                                                  const Ref<NSError>& lastError,
                                                                                  AsyncVisitor visitor,
                                                                                  AsyncCompletion completion) const {
  auto visit = std::make_shared<AsyncVisit>();
  visit->array = const_cast<NSArray*>(this);
  visit->visitor = std::move(visitor);
  visit->completion = std::move(completion);
  visit->index = index;
  visit->lastError = lastError;
  visit->visitFrom();
}

// MARK: Description

QString NSArray::description() const {
  QStringList lines;
  for (const Id& element : *this) lines << shortDescriptionOf(element);
  return NS::stringWithFormat(u"%@ (%p) (\n"_qs, className(), static_cast<const void*>(this)) + lines.join(u",\n"_qs) +
         u"\n)"_qs;
}

QString NSArray::debugDescription() const { return description(); }
