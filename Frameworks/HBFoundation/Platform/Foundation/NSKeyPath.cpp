// NSKeyPath: splitting, interning, per-class key resolution and the collection operators.
#include "HBFoundation/Platform/Foundation/NSKeyPath.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <QHash>
#include <QStringList>

#include <mutex>
#include <shared_mutex>
#include <unordered_map>

HB_IMPLEMENT_CLASS(NSKeyPath, NSObject) {}

namespace HB::detail {

namespace {

// A class's resolved keys: one immutable snapshot per class, replaced on each fill.
struct ClassKeyTable {
  std::unordered_map<NSKey, const KeyResolution*> resolutions;
};

std::mutex& fillMutex() {
  static std::mutex* m = new std::mutex;
  return *m;
}

QString capitalized(const QString& key) {
  if (key.isEmpty()) return key;
  return key.left(1).toUpper() + key.mid(1);
}

const NSMethodEntry* entryWithArity(NSClass* cls, const QString& selector, int arity) {
  const NSMethodEntry* entry = cls->instanceMethodForSelector(NSSelectorFromString(selector));
  return entry && entry->arity == arity ? entry : nullptr;
}

}  // namespace

const KeyResolution& resolveKey(NSClass* cls, NSKey key) {
  // Read before resolving: an entry added by resolution itself makes this one stale at
  // once, so the next use resolves again and then finds the added entries.
  const uint64_t generation = NSClass::tablesGeneration();
  if (const auto* table = static_cast<const ClassKeyTable*>(cls->keyValueCodingCache().load(std::memory_order_acquire))) {
    auto it = table->resolutions.find(key);
    if (it != table->resolutions.end() && it->second->generation == generation) return *it->second;
  }
  auto* resolution = new KeyResolution;  // lives for the process, like the table snapshots
  resolution->generation = generation;
  resolution->cls = cls;
  resolution->key = key;
  const QString name = key->string, upper = capitalized(name);
  resolution->row = cls->propertyWithName(key);
  if (!resolution->row) {
    resolution->getter = entryWithArity(cls, name, 0);
    if (!resolution->getter) resolution->getter = entryWithArity(cls, u"get"_qs + upper, 0);
    if (!resolution->getter) resolution->getter = entryWithArity(cls, u"is"_qs + upper, 0);
  }
  if (!resolution->row || !resolution->row->set) resolution->setter = entryWithArity(cls, u"set"_qs + upper + u':', 1);
  resolution->validator = entryWithArity(cls, u"validate"_qs + upper + u":error:"_qs, 2);
  resolution->automaticallyNotifies = cls->classMethods().automaticallyNotifiesObserversForKey(name);

  std::lock_guard lock(fillMutex());
  const auto* old = static_cast<const ClassKeyTable*>(cls->keyValueCodingCache().load(std::memory_order_acquire));
  auto* table = old ? new ClassKeyTable(*old) : new ClassKeyTable;
  table->resolutions[key] = resolution;
  cls->keyValueCodingCache().store(table, std::memory_order_release);  // readers may still hold the old one
  return *resolution;
}

Id valueWithResolution(NSObject* object, const KeyResolution& resolution) {
  if (resolution.row) return resolution.row->get(object);
  if (resolution.getter) return resolution.getter->thunk(object, {});
  return object->valueForUndefinedKey(resolution.key->string);
}

NSKeyPathOperator keyPathOperatorForString(const QString& component) {
  if (!component.startsWith(u'@')) return NSKeyPathOperatorNone;
  static const std::unordered_map<QString, NSKeyPathOperator>* operators = new std::unordered_map<QString, NSKeyPathOperator>{
      {u"@count"_qs, NSKeyPathOperatorCount},
      {u"@sum"_qs, NSKeyPathOperatorSum},
      {u"@avg"_qs, NSKeyPathOperatorAvg},
      {u"@min"_qs, NSKeyPathOperatorMin},
      {u"@max"_qs, NSKeyPathOperatorMax},
      {u"@unionOfObjects"_qs, NSKeyPathOperatorUnionOfObjects},
      {u"@distinctUnionOfObjects"_qs, NSKeyPathOperatorDistinctUnionOfObjects},
      {u"@unionOfArrays"_qs, NSKeyPathOperatorUnionOfArrays},
      {u"@distinctUnionOfArrays"_qs, NSKeyPathOperatorDistinctUnionOfArrays},
      {u"@distinctUnionOfSets"_qs, NSKeyPathOperatorDistinctUnionOfSets},
  };
  auto it = operators->find(component);
  return it == operators->end() ? NSKeyPathOperatorNone : it->second;
}

namespace {

std::vector<Id> elementsOf(const Id& collection) {
  if (auto* array = dynamic_cast<NSArray*>(collection.get())) return array->vector();
  if (auto* set = dynamic_cast<NSSet*>(collection.get())) return set->allObjects()->vector();
  return {};
}

bool isAbsent(const Id& value) { return !value || NS::isNull(value); }

double doubleOf(const Id& value) {
  if (isAbsent(value)) return 0;
  if (auto* string = dynamic_cast<NSString*>(value.get())) return string->string().toDouble();
  return unboxDouble(value);
}

// Equal values kept once, first occurrence first.
std::vector<Id> distinct(const std::vector<Id>& values) {
  std::vector<Id> kept;
  NSSet::Storage seen;
  for (const Id& v : values) {
    if (seen.insert(v).second) kept.push_back(v);
  }
  return kept;
}

}  // namespace

Id applyCollectionOperator(NSKeyPathOperator op, const Id& collection, const Ref<NSKeyPath>& rest) {
  const bool isSet = bool(dynamic_cast<NSSet*>(collection.get()));
  const std::vector<Id> elements = elementsOf(collection);
  if (op == NSKeyPathOperatorCount) return NSNumber::numberWithUnsignedLongLong(elements.size());
  std::vector<Id> values;
  values.reserve(elements.size());
  for (const Id& e : elements) values.push_back(rest ? rest->valueForObject(e) : e);
  switch (op) {
    case NSKeyPathOperatorSum:
    case NSKeyPathOperatorAvg: {
      double sum = 0;
      for (const Id& v : values) sum += doubleOf(v);
      if (op == NSKeyPathOperatorAvg && !values.empty()) sum /= double(values.size());
      return NSNumber::numberWithDouble(sum);
    }
    case NSKeyPathOperatorMin:
    case NSKeyPathOperatorMax: {
      Id best;
      for (const Id& v : values) {
        if (isAbsent(v)) continue;
        if (!best) {
          best = v;
          continue;
        }
        const NSComparisonResult order = v->compare(best);
        if ((op == NSKeyPathOperatorMin && order == NSOrderedAscending) ||
            (op == NSKeyPathOperatorMax && order == NSOrderedDescending)) {
          best = v;
        }
      }
      return best;
    }
    case NSKeyPathOperatorUnionOfObjects:
    case NSKeyPathOperatorDistinctUnionOfObjects: {
      std::vector<Id> present;
      for (const Id& v : values) {
        if (!isAbsent(v)) present.push_back(v);
      }
      if (isSet) return NSSet::setWithVector(present);
      return NSArray::arrayWithVector(op == NSKeyPathOperatorDistinctUnionOfObjects ? distinct(present) : present);
    }
    case NSKeyPathOperatorUnionOfArrays:
    case NSKeyPathOperatorDistinctUnionOfArrays:
    case NSKeyPathOperatorDistinctUnionOfSets: {
      // Elements are collections; `values` holds each one mapped through the rest of the path.
      std::vector<Id> joined;
      for (const Id& inner : values) {
        for (const Id& v : elementsOf(inner)) {
          if (!isAbsent(v)) joined.push_back(v);
        }
      }
      if (op == NSKeyPathOperatorDistinctUnionOfSets) return NSSet::setWithVector(joined);
      return NSArray::arrayWithVector(op == NSKeyPathOperatorDistinctUnionOfArrays ? distinct(joined) : joined);
    }
    default:
      return nullptr;
  }
}

}  // namespace HB::detail

namespace {

struct KeyPathTable {
  std::shared_mutex mutex;
  std::unordered_map<QString, NSKeyPath*> byString;
};

KeyPathTable& keyPathTable() {
  static KeyPathTable* t = new KeyPathTable;
  return *t;
}

bool isCollection(const NSObject* object) {
  return dynamic_cast<const NSArray*>(object) || dynamic_cast<const NSSet*>(object);
}

}  // namespace

Ref<NSKeyPath> NSKeyPath::keyPathWithString(const QString& keyPath) {
  if (keyPath.isEmpty()) return nullptr;
  KeyPathTable& t = keyPathTable();
  {
    std::shared_lock lock(t.mutex);
    auto it = t.byString.find(keyPath);
    if (it != t.byString.end()) return it->second;
  }
  Ref<NSKeyPath> made = alloc()->initWithString(keyPath);
  std::unique_lock lock(t.mutex);
  auto [it, inserted] = t.byString.try_emplace(made->string_, made.get());
  if (inserted) made->retain();  // interned paths live for the process
  return it->second;
}

Ref<NSKeyPath> NSKeyPath::initWithString(const QString& keyPath) {
  if (keyPath.isEmpty()) return nullptr;
  string_ = keyPath;
  string_.detach();
  for (const QString& part : keyPath.split(u'.')) {
    Component c;
    c.string = part;
    c.key = NSKeyFromString(part);
    c.op = HB::detail::keyPathOperatorForString(part);
    components_.push_back(std::move(c));
  }
  caches_ = std::make_unique<std::atomic<const HB::detail::KeyResolution*>[]>(components_.size());
  return this;
}

NSKeyPath::~NSKeyPath() = default;

Ref<NSKeyPath> NSKeyPath::suffixFromIndex(size_t index) const {
  if (index >= components_.size()) return nullptr;
  if (index == 0) return Ref<NSKeyPath>(const_cast<NSKeyPath*>(this));
  QStringList parts;
  for (size_t i = index; i < components_.size(); ++i) parts << components_[i].string;
  return keyPathWithString(parts.join(u'.'));
}

Id NSKeyPath::valueForComponent(NSObject* object, size_t index) const {
  const Component& c = components_[index];
  NSClass* cls = object->class_();
  // Classes with their own valueForKey (collections, dictionaries) and class objects answer
  // through the virtual call; the rest read the resolved row or entry directly.
  if (cls->overridesValueForKey() || cls == NSClass::classObject() || !c.key) return object->valueForKey(c.string);
  const HB::detail::KeyResolution* resolution = caches_[index].load(std::memory_order_acquire);
  if (!resolution || resolution->cls != cls || resolution->generation != NSClass::tablesGeneration()) {
    resolution = &HB::detail::resolveKey(cls, c.key);
    caches_[index].store(resolution, std::memory_order_release);
  }
  return HB::detail::valueWithResolution(object, *resolution);
}

size_t NSKeyPath::cachedResolutionCount() const {
  size_t n = 0;
  for (size_t i = 0; i < components_.size(); ++i) n += caches_[i].load(std::memory_order_acquire) != nullptr;
  return n;
}

Id NSKeyPath::valueForObject(const Id& object, size_t from) const {
  Id current = object;
  for (size_t i = from; i < components_.size(); ++i) {
    if (!current) return nullptr;
    const Component& c = components_[i];
    if (c.op != NSKeyPathOperatorNone && isCollection(current.get())) {
      return HB::detail::applyCollectionOperator(c.op, current, suffixFromIndex(i + 1));
    }
    current = valueForComponent(current.get(), i);
  }
  return current;
}

void NSKeyPath::setValueForObject(const Id& value, const Id& object) const {
  Id target = object;
  for (size_t i = 0; target && i + 1 < components_.size(); ++i) {
    const Component& c = components_[i];
    if (c.op != NSKeyPathOperatorNone && isCollection(target.get())) {
      NSException::raise(NSUnknownKeyException, QStringLiteral("a collection operator (%1) cannot be set").arg(c.string));
    }
    target = valueForComponent(target.get(), i);
  }
  if (target) target->setValueForKey(value, components_.back().string);
}

bool NSKeyPath::isEqual(const NSObject* other) const {
  auto* path = dynamic_cast<const NSKeyPath*>(other);
  return path && path->string_ == string_;
}

uint64_t NSKeyPath::hash() const { return qHash(string_, 0); }
