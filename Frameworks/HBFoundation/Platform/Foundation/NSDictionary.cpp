// NSDictionary: construction, lookup (also by QString without boxing) and comparison.
#include "HBFoundation/Platform/Foundation/NSDictionary.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCollection-Internal.h"
#include "HBFoundation/Platform/Foundation/NSEnumerator.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSMethodEntries.h"

#include <QHash>

#include <new>
#include <type_traits>

HB_IMPLEMENT_CLASS(NSDictionary, NSObject) {
  // Reached by key-value coding's "@" keys.
  HB_METHOD(b, "count", NSDictionary, count);
  HB_METHOD(b, "allKeys", NSDictionary, allKeys);
  HB_METHOD(b, "allValues", NSDictionary, allValues);
  HB_METHOD(b, "isEqualToDictionary:", NSDictionary, isEqualToDictionary);
  b.addMethod(HB_SEL("objectForKey:"), {1, [](NSObject* o, std::span<const Id> args) {
                                          auto* dictionary = HB::objectCast<NSDictionary>(o);
                                          return dictionary ? dictionary->objectForKey(args[0]) : Id();
                                        }});
}

namespace HB::detail {

size_t DictionaryKeyHash::operator()(const QString& key) const { return size_t(qHash(key, 0)); }

bool DictionaryKeyEqual::operator()(const Id& a, const QString& b) const {
  auto* s = dynamic_cast<const NSString*>(a.get());
  return s && s->string() == b;
}

}  // namespace HB::detail

Ref<NSDictionary> NSDictionary::dictionary() { return alloc(); }

Ref<NSDictionary> NSDictionary::of(std::initializer_list<std::pair<Id, Id>> entries) {
  Ref<NSDictionary> d = alloc();
  for (const auto& [key, value] : entries) d->insertEntry(key, value);
  return d;
}

Ref<NSDictionary> NSDictionary::dictionaryWithObjectForKey(const Id& object, const Id& key) { return of({{key, object}}); }

Ref<NSDictionary> NSDictionary::dictionaryWithDictionary(const Ref<NSDictionary>& other) {
  Ref<NSDictionary> d = alloc();
  if (other) {
    other->enumerateKeysAndObjectsUsingBlock([&](const Id& k, const Id& v, bool&) { d->entries_.emplace(k, v); });
  }
  return d;
}

Ref<NSDictionary> NSDictionary::dictionaryWithObjectsForKeys(const Ref<NSArray>& objects, const Ref<NSArray>& keys) {
  const uint64_t n = NS::count(objects);
  if (n != NS::count(keys)) {
    NSException::raise(NSInvalidArgumentException,
                       QStringLiteral("dictionaryWithObjects:forKeys:: count of objects (%1) differs from count of keys (%2)")
                           .arg(n)
                           .arg(NS::count(keys)));
  }
  Ref<NSDictionary> d = alloc();
  for (uint64_t i = 0; i < n; ++i) d->insertEntry(keys->objectAtIndex(i), objects->objectAtIndex(i));
  return d;
}

void NSDictionary::insertEntry(const Id& key, const Id& object) {
  HB::detail::requireNonNil(key, "-[NSDictionary setObject:forKey:] key");
  HB::detail::requireNonNil(object, "-[NSDictionary setObject:forKey:]");
  Id copiedKey = key->copy();
  auto it = entries_.find(copiedKey);
  if (it != entries_.end()) {
    Id old = std::exchange(it->second, object);  // released once the entry is consistent
    return;
  }
  entries_.emplace(std::move(copiedKey), object);
}

Id NSDictionary::objectForKey(const Id& key) const {
  if (!key) return nullptr;
  auto it = entries_.find(key);
  return it == entries_.end() ? Id() : it->second;
}

bool NSDictionary::usesOwnStorage() const {
  return isMemberOfClass(NSDictionary::classObject()) || isMemberOfClass(NSMutableDictionary::classObject());
}

Id NSDictionary::objectForKey(const QString& key) const {
  if (key.isNull()) return nullptr;
  if (!usesOwnStorage()) return objectForKey(Id(key));  // a subclass with its own storage answers through its primitive
  auto it = entries_.find(key);
  return it == entries_.end() ? Id() : it->second;
}

void NSDictionary::enumerateKeysAndObjectsUsingBlock(HB::FunctionRef<void(const Id&, const Id&, bool&)> block) const {
  bool stop = false;
  for (const auto& [key, value] : entries_) {
    block(key, value, stop);
    if (stop) return;
  }
}

HB::detail::DictionaryIterator NSDictionary::begin() const {
  if (usesOwnStorage()) return HB::detail::DictionaryIterator(entries_.begin());
  auto snapshot = std::make_shared<HB::detail::DictionaryIterator::Snapshot>();
  snapshot->reserve(count());
  enumerateKeysAndObjectsUsingBlock([&](const Id& k, const Id& v, bool&) { snapshot->emplace_back(k, v); });
  return HB::detail::DictionaryIterator(std::move(snapshot));
}

HB::detail::DictionaryIterator NSDictionary::end() const {
  if (usesOwnStorage()) return HB::detail::DictionaryIterator(entries_.end());
  return HB::detail::DictionaryIterator::endMarker();
}

Ref<NSEnumerator> NSDictionary::keyEnumerator() const { return NSEnumerator::enumeratorWithObjectsReverse(allKeys()->vector(), false); }

Ref<NSEnumerator> NSDictionary::objectEnumerator() const {
  return NSEnumerator::enumeratorWithObjectsReverse(allValues()->vector(), false);
}

Ref<NSArray> NSDictionary::allKeys() const {
  std::vector<Id> keys;
  keys.reserve(count());
  enumerateKeysAndObjectsUsingBlock([&](const Id& k, const Id&, bool&) { keys.push_back(k); });
  return NSArray::arrayWithVector(std::move(keys));
}

Ref<NSArray> NSDictionary::allValues() const {
  std::vector<Id> values;
  values.reserve(count());
  enumerateKeysAndObjectsUsingBlock([&](const Id&, const Id& v, bool&) { values.push_back(v); });
  return NSArray::arrayWithVector(std::move(values));
}

Ref<NSArray> NSDictionary::allKeysForObject(const Id& object) const {
  std::vector<Id> keys;
  enumerateKeysAndObjectsUsingBlock([&](const Id& k, const Id& v, bool&) {
    if (NS::isEqual(v, object)) keys.push_back(k);
  });
  return NSArray::arrayWithVector(std::move(keys));
}

bool NSDictionary::isEqualToDictionary(const Ref<NSDictionary>& other) const {
  if (!other) return false;
  if (other.get() == this) return true;
  if (other->count() != count()) return false;
  bool equal = true;
  enumerateKeysAndObjectsUsingBlock([&](const Id& k, const Id& v, bool& stop) {
    if (!NS::isEqual(other->objectForKey(k), v)) equal = false, stop = true;
  });
  return equal;
}

bool NSDictionary::isEqual(const NSObject* other) const {
  auto* d = dynamic_cast<const NSDictionary*>(other);
  return d && isEqualToDictionary(Ref<NSDictionary>(const_cast<NSDictionary*>(d)));
}

uint64_t NSDictionary::hash() const {
  const HB::detail::CollectionHashNesting nesting;
  const uint64_t n = count();
  if (nesting.isTooDeep()) return n;
  // A sum of the entries' mixed hashes: the same for any order of enumeration.
  uint64_t sum = 0;
  const auto add = [&sum](const NSObject* key, const NSObject* value) {
    sum += HB::detail::mixHash(key->hash() ^ HB::detail::mixHash(value->hash()));
  };
  if (usesOwnStorage()) {
    for (const auto& [key, value] : entries_) add(key.get(), value.get());
  } else {
    enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& value, bool&) { add(key.get(), value.get()); });
  }
  return HB::detail::mixHash(sum + n);
}

QString NSDictionary::description() const { return descriptionWithLocaleIndent(nullptr, 0); }

QString NSDictionary::descriptionWithLocaleIndent(const Id&, uint64_t level) const {
  return HB::detail::collectionDescription(this, int(level));
}

Id NSDictionary::copyWithZone(void*) const { return Id(const_cast<NSDictionary*>(this)); }

Id NSDictionary::mutableCopyWithZone(void*) const {
  return NSMutableDictionary::dictionaryWithDictionary(Ref<NSDictionary>(const_cast<NSDictionary*>(this)));
}


uint64_t NSDictionary::countByEnumeratingWithStateObjectsCount(NSFastEnumerationState& state, Id* buffer,
                                                         uint64_t length) const {
  HBAssert(usesOwnStorage(), "%@ keeps its own entries and must override fast enumeration", className());
  return HB::detail::enumerateStorage(entries_, state, buffer, length, [](const auto& entry) -> const Id& { return entry.first; });
}
