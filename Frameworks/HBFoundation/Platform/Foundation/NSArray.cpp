// NSArray: construction, lookups, derived arrays, sorting and the platform's nested description.
#include "HBFoundation/Platform/Foundation/NSArray.h"

#include "HBFoundation/Platform/Foundation/NSCollection-Internal.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSMethodEntries.h"

#include <QStringList>

#include <algorithm>

// The platform's public methods, for respondsToSelector and perform (key-value coding of an
// array maps its elements instead).
HB_IMPLEMENT_CLASS(NSArray, NSObject) {
  HB::detail::addMethods(b, {
      HB_METHOD_ENTRY("count", NSArray, count),
      HB_METHOD_ENTRY("firstObject", NSArray, firstObject),
      HB_METHOD_ENTRY("lastObject", NSArray, lastObject),
      HB_METHOD_ENTRY("objectAtIndex:", NSArray, objectAtIndex),
      HB_METHOD_ENTRY("containsObject:", NSArray, containsObject),
      HB_METHOD_ENTRY("indexOfObject:", NSArray, indexOfObject),
      HB_METHOD_ENTRY("isEqualToArray:", NSArray, isEqualToArray),
      {HB_SEL("compare:"), HB::detail::compareEntry()},
  });
}

namespace HB::detail {

void requireNonNil(const Id& object, const char* operation) {
  if (!object) {
    NSException::raise(NSInvalidArgumentException,
                       QStringLiteral("%1: object cannot be nil").arg(QString::fromUtf8(operation)));
  }
}

void raiseIndexBeyondBounds(const char* operation, uint64_t index, uint64_t count) {
  const QString bounds = count ? QStringLiteral("[0 .. %1]").arg(count - 1) : QStringLiteral("for empty array");
  NSException::raise(NSRangeException,
                     QStringLiteral("%1: index %2 beyond bounds %3").arg(QString::fromUtf8(operation)).arg(index).arg(bounds));
}

static bool isPlainWord(const QString& s) {
  if (s.isEmpty()) return false;
  for (QChar c : s) {
    if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'.' && c != u'$') return false;
  }
  return true;
}

QString elementDescription(const Id& element, int indentLevel) {
  if (auto* s = dynamic_cast<const NSString*>(element.get())) {
    if (isPlainWord(s->string())) return s->string();
    QString quoted = s->string();
    quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")).replace(u'\n', QStringLiteral("\\n"));
    return u'"' + quoted + u'"';
  }
  if (auto* d = dynamic_cast<const NSDictionary*>(element.get())) return d->descriptionWithLocaleIndent(nullptr, uint64_t(indentLevel));
  if (dynamic_cast<const NSArray*>(element.get()) || dynamic_cast<const NSSet*>(element.get())) {
    return collectionDescription(element.get(), indentLevel);
  }
  return NS::description(element);
}

// As the platform's descriptionWithLocale:indent:, the text starts with its own indent, so a
// nested collection stands one indent further right after "key = " or the element's indent:
// "a =     {" and "        (".
QString collectionDescription(const NSObject* collection, int indentLevel) {
  const QString outer(indentLevel * 4, u' '), inner((indentLevel + 1) * 4, u' ');
  QStringList lines;
  QString open, close;
  if (auto* d = dynamic_cast<const NSDictionary*>(collection)) {
    open = QStringLiteral("{"), close = QStringLiteral("}");
    // Sorted by key description so that the text is stable.
    std::vector<std::pair<QString, Id>> entries;
    d->enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& value, bool&) {
      entries.emplace_back(elementDescription(key, indentLevel + 1), value);
    });
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, value] : entries) lines << inner + key + QStringLiteral(" = ") + elementDescription(value, indentLevel + 1) + u';';
    return outer + open + u'\n' + lines.join(u'\n') + (lines.isEmpty() ? QString() : QStringLiteral("\n")) + outer + close;
  }
  std::vector<Id> elements;
  if (auto* a = dynamic_cast<const NSArray*>(collection)) {
    open = QStringLiteral("("), close = QStringLiteral(")");
    elements = a->vector();
  } else if (auto* s = dynamic_cast<const NSSet*>(collection)) {
    open = QStringLiteral("{("), close = QStringLiteral(")}");
    elements = s->allObjects()->vector();
  }
  for (const Id& e : elements) lines << inner + elementDescription(e, indentLevel + 1);
  return outer + open + u'\n' + lines.join(QStringLiteral(",\n")) + (lines.isEmpty() ? QString() : QStringLiteral("\n")) + outer + close;
}

}  // namespace HB::detail

using HB::detail::raiseIndexBeyondBounds;
using HB::detail::requireNonNil;

namespace {

// Whether the elements are the base's storage (NSArray, NSMutableArray) rather than storage of a
// subclass that overrides the primitives (weak arrays).
bool hasPlainStorage(const NSObject& array) {
  const NSClass* cls = array.class_();
  return cls == NSArray::classObject() || cls == NSMutableArray::classObject();
}

}  // namespace

Ref<NSArray> NSArray::array() { return alloc()->initWithVector({}); }

Ref<NSArray> NSArray::arrayWithObject(const Id& object) { return alloc()->initWithVector({object}); }

Ref<NSArray> NSArray::of(std::initializer_list<Id> objects) { return alloc()->initWithVector(std::vector<Id>(objects)); }

Ref<NSArray> NSArray::arrayWithVector(std::vector<Id> objects) { return alloc()->initWithVector(std::move(objects)); }

Ref<NSArray> NSArray::arrayWithArray(const Ref<NSArray>& array) {
  return alloc()->initWithVector(array ? array->vector() : std::vector<Id>());
}

Ref<NSArray> NSArray::initWithVector(std::vector<Id> objects) {
  for (const Id& o : objects) requireNonNil(o, "-[NSArray initWithObjects:count:]");
  objects_ = std::move(objects);
  return this;
}

Id NSArray::objectAtIndex(uint64_t index) const {
  if (index >= objects_.size()) raiseIndexBeyondBounds("-[NSArray objectAtIndex:]", index, objects_.size());
  return objects_[index];
}

uint64_t NSArray::indexOfObject(const Id& object) const {
  if (!object) return kNotFound;
  if (hasPlainStorage(*this)) {
    // In place: going through objectAtIndex would retain and release every element.
    for (uint64_t i = 0; i < objects_.size(); ++i) {
      if (NS::isEqual(objects_[i].get(), object.get())) return i;
    }
    return kNotFound;
  }
  const uint64_t n = count();
  for (uint64_t i = 0; i < n; ++i) {
    if (NS::isEqual(objectAtIndex(i), object)) return i;
  }
  return kNotFound;
}

uint64_t NSArray::indexOfObjectIdenticalTo(const Id& object) const {
  const uint64_t n = count();
  for (uint64_t i = 0; i < n; ++i) {
    if (objectAtIndex(i) == object) return i;
  }
  return kNotFound;
}

bool NSArray::isEqualToArray(const Ref<NSArray>& other) const { return other && NSArray::isEqual(other.get()); }

bool NSArray::isEqual(const NSObject* other) const {
  if (other == this) return true;
  // Plain arrays, the usual other side, are known without a cast.
  const NSArray* a = other && hasPlainStorage(*other) ? static_cast<const NSArray*>(other)
                                                      : dynamic_cast<const NSArray*>(other);
  if (!a) return false;
  const uint64_t n = count();
  if (a->count() != n) return false;
  // Arrays are the keys of caches looked up per value (formatters), so two plain arrays
  // compare their storage in place rather than retaining and releasing every element.
  if (hasPlainStorage(*this) && hasPlainStorage(*a)) {
    for (uint64_t i = 0; i < n; ++i) {
      if (!NS::isEqual(objects_[i].get(), a->objects_[i].get())) return false;
    }
    return true;
  }
  for (uint64_t i = 0; i < n; ++i) {
    if (!NS::isEqual(objectAtIndex(i), a->objectAtIndex(i))) return false;
  }
  return true;
}

uint64_t NSArray::hash() const {
  const HB::detail::CollectionHashNesting nesting;
  const uint64_t n = count();
  if (nesting.isTooDeep()) return n;
  uint64_t h = HB::detail::mixHash(n);
  const auto add = [&h](const NSObject* element) {
    h ^= HB::detail::mixHash(element->hash()) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  };
  if (hasPlainStorage(*this)) {
    for (const Id& element : objects_) add(element.get());
  } else {
    for (uint64_t i = 0; i < n; ++i) add(objectAtIndex(i).get());
  }
  return h;
}

std::vector<Id> NSArray::vector() const {
  std::vector<Id> v;
  v.reserve(count());
  for (Id o : *this) v.push_back(std::move(o));
  return v;
}

Ref<NSArray> NSArray::arrayByAddingObject(const Id& object) const {
  requireNonNil(object, "-[NSArray arrayByAddingObject:]");
  std::vector<Id> v = vector();
  v.push_back(object);
  return arrayWithVector(std::move(v));
}

Ref<NSArray> NSArray::arrayByAddingObjectsFromArray(const Ref<NSArray>& other) const {
  std::vector<Id> v = vector();
  if (other) {
    for (Id o : *other) v.push_back(std::move(o));
  }
  return arrayWithVector(std::move(v));
}

Ref<NSArray> NSArray::subarrayWithRange(uint64_t location, uint64_t length) const {
  const uint64_t n = count();
  if (location > n || length > n - location) {
    raiseIndexBeyondBounds("-[NSArray subarrayWithRange:]", location + length - (length ? 1 : 0), n);
  }
  std::vector<Id> v;
  v.reserve(length);
  for (uint64_t i = location; i < location + length; ++i) v.push_back(objectAtIndex(i));
  return arrayWithVector(std::move(v));
}

QString NSArray::componentsJoinedByString(const QString& separator) const {
  QString joined;
  bool first = true;
  for (const Id& o : *this) {
    if (!first) joined += separator;
    joined += NS::description(o);
    first = false;
  }
  return joined;
}

Ref<NSArray> NSArray::sortedArrayUsingComparator(HB::FunctionRef<NSComparisonResult(const Id&, const Id&)> cmp) const {
  std::vector<Id> v = vector();
  std::stable_sort(v.begin(), v.end(), [&](const Id& a, const Id& b) { return cmp(a, b) == NSOrderedAscending; });
  return arrayWithVector(std::move(v));
}

Ref<NSArray> NSArray::sortedArrayUsingSelectorCompare() const {
  return sortedArrayUsingComparator([](const Id& a, const Id& b) { return a->compare(b); });
}

void NSArray::enumerateObjectsUsingBlock(HB::FunctionRef<void(const Id&, uint64_t, bool&)> block) const {
  bool stop = false;
  const uint64_t n = count();
  for (uint64_t i = 0; i < n && !stop; ++i) block(objectAtIndex(i), i, stop);
}

Id NSArray::copyWithZone(void*) const { return Id(const_cast<NSArray*>(this)); }

Id NSArray::mutableCopyWithZone(void*) const { return NSMutableArray::arrayWithArray(Ref<NSArray>(const_cast<NSArray*>(this))); }

namespace NS {

uint64_t count(const Id& object) {
  if (!object) return 0;
  if (auto* a = dynamic_cast<const NSArray*>(object.get())) return a->count();
  if (auto* d = dynamic_cast<const NSDictionary*>(object.get())) return d->count();
  if (auto* s = dynamic_cast<const NSSet*>(object.get())) return s->count();
  return 1;
}

}  // namespace NS

uint64_t NSArray::countByEnumeratingWithStateObjectsCount(NSFastEnumerationState& state, Id* buffer,
                                                         uint64_t length) const {
  // A plain array never changes: its elements are handed out where they are, all at once,
  // without a copy (and a reference count) each. Subclasses go through the primitives.
  if (class_() == NSArray::classObject()) {
    if (state.state != 0) return 0;
    state.state = 1;
    state.itemsPtr = objects_.data();
    return objects_.size();
  }
  const uint64_t total = count();
  uint64_t filled = 0;
  while (filled < length && state.state < total) buffer[filled++] = objectAtIndex(state.state++);
  return filled;
}
