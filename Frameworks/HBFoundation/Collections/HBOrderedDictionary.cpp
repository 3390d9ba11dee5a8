// HBOrderedDictionary: building, ordered lookup and enumeration, equality and description.
#include "HBFoundation/Collections/HBOrderedDictionary.h"

#include "HBFoundation/Collections/HBMutableOrderedDictionary.h"
#include "HBFoundation/Collections/HBOrderedDictionary-Internal.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCollection-Internal.h"
#include "HBFoundation/Platform/Foundation/NSEnumerator.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <vector>

HB_IMPLEMENT_CLASS(HBOrderedDictionary, NSDictionary) {
  HB_METHOD(b, "firstKey", HBOrderedDictionary, firstKey);
  HB_METHOD(b, "lastKey", HBOrderedDictionary, lastKey);
  HB_METHOD(b, "firstObject", HBOrderedDictionary, firstObject);
  HB_METHOD(b, "lastObject", HBOrderedDictionary, lastObject);
  HB_INITIALIZER(b, "initWithDictionary:orderedKeys:", HBOrderedDictionary, initWithDictionaryOrderedKeys);
}

namespace HB::detail {

void buildOrderedEntries(const Id* objects, const Id* keys, uint64_t count, NSMutableDictionary* entries,
                         NSMutableArray* orderedKeys) {
  for (uint64_t i = 0; i < count; ++i) {
    requireNonNil(keys[i], "-[HBOrderedDictionary initWithObjects:forKeys:count:] key");
    requireNonNil(objects[i], "-[HBOrderedDictionary initWithObjects:forKeys:count:]");
    const Id key = keys[i]->copy();
    if (entries->objectForKey(key)) orderedKeys->removeObjectAtIndex(orderedKeys->indexOfObject(key));
    orderedKeys->addObject(key);
    entries->setObjectForKey(objects[i], key);
  }
}

bool orderedPartsOf(const NSObject* object, Ref<NSArray>& keys, Ref<NSDictionary>& entries) {
  if (const auto* ordered = dynamic_cast<const HBOrderedDictionary*>(object)) {
    keys = ordered->orderedKeys(), entries = ordered->implDictionary();
    return true;
  }
  if (const auto* ordered = dynamic_cast<const HBMutableOrderedDictionary*>(object)) {
    keys = ordered->orderedKeys(), entries = ordered->implDictionary();
    return true;
  }
  return false;
}

bool isEqualToOrderedParts(const Ref<NSArray>& keys, const Ref<NSDictionary>& entries, const Id& other) {
  Ref<NSArray> otherKeys;
  Ref<NSDictionary> otherEntries;
  if (!orderedPartsOf(other.get(), otherKeys, otherEntries)) return false;
  return keys->isEqualToArray(otherKeys) && entries->isEqualToDictionary(otherEntries);
}

}  // namespace HB::detail

namespace {

// What the description of a nested object is: collections describe themselves at the level
// (as the platform's descriptionWithLocale:indent:), everything else its plain description.
QString nestedDescription(const Id& object, const Id& locale, uint64_t level) {
  if (const auto* dictionary = dynamic_cast<const NSDictionary*>(object.get())) {
    return dictionary->descriptionWithLocaleIndent(locale, level);
  }
  if (dynamic_cast<const NSArray*>(object.get()) || dynamic_cast<const NSSet*>(object.get())) {
    return HB::detail::collectionDescription(object.get(), int(level));
  }
  return NS::description(object);
}

}  // namespace

Ref<HBOrderedDictionary> HBOrderedDictionary::dictionary() { return alloc()->init(); }

Ref<HBOrderedDictionary> HBOrderedDictionary::of(std::initializer_list<std::pair<Id, Id>> entries) {
  std::vector<Id> objects, keys;
  for (const auto& [key, object] : entries) keys.push_back(key), objects.push_back(object);
  return alloc()->initWithObjectsForKeysCount(objects.data(), keys.data(), keys.size());
}

Ref<HBOrderedDictionary> HBOrderedDictionary::dictionaryWithDictionary(const Ref<NSDictionary>& other) {
  std::vector<Id> objects, keys;
  if (other) {
    other->enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& object, bool&) {
      keys.push_back(key), objects.push_back(object);
    });
  }
  return alloc()->initWithObjectsForKeysCount(objects.data(), keys.data(), keys.size());
}

Ref<HBOrderedDictionary> HBOrderedDictionary::dictionaryWithObjectsForKeys(const Ref<NSArray>& objects,
                                                                           const Ref<NSArray>& keys) {
  const uint64_t n = NS::count(objects);
  if (n != NS::count(keys)) {
    NSException::raise(NSInvalidArgumentException,
                       QStringLiteral("dictionaryWithObjects:forKeys:: count of objects (%1) differs from count of keys (%2)")
                           .arg(n)
                           .arg(NS::count(keys)));
  }
  const std::vector<Id> objectList = n ? objects->vector() : std::vector<Id>();
  const std::vector<Id> keyList = n ? keys->vector() : std::vector<Id>();
  return alloc()->initWithObjectsForKeysCount(objectList.data(), keyList.data(), n);
}

QString HBOrderedDictionary::descriptionOfOrderedDictionaryWithLocaleIndent(const NSDictionary* dictionary,
                                                                            const Id& locale, uint64_t level) {
  const QString unit = QStringLiteral("    ");
  // Starts with its own indent, as the platform's nested descriptions do ("key =     {").
  QString text = unit.repeated(qsizetype(level)) + QStringLiteral("{\n");
  dictionary->enumerateKeysAndObjectsUsingBlock([&](const Id& key, const Id& value, bool&) {
    text += unit.repeated(qsizetype(level + 1));
    text += NS::stringWithFormat(u"%@ = %@;\n"_qs, nestedDescription(key, locale, level + 1),
                                 nestedDescription(value, locale, level + 1));
  });
  return text + unit.repeated(qsizetype(level)) + u'}';
}

Ref<HBOrderedDictionary> HBOrderedDictionary::initWithDictionaryOrderedKeys(const Ref<NSDictionary>& dictionary,
                                                                            const Ref<NSArray>& orderedKeys) {
  if (!super::init()) return nullptr;
  dictionary_ = dictionary ? dictionary->copy().as<NSDictionary>() : NSDictionary::dictionary();
  orderedKeys_ = orderedKeys ? orderedKeys->copy().as<NSArray>() : NSArray::array();
  return this;
}

Ref<HBOrderedDictionary> HBOrderedDictionary::init() { return initWithDictionaryOrderedKeys(nullptr, nullptr); }

Ref<HBOrderedDictionary> HBOrderedDictionary::initWithObjectsForKeysCount(const Id* objects, const Id* keys,
                                                                          uint64_t count) {
  const Ref<NSMutableDictionary> entries = NSMutableDictionary::dictionary();
  const Ref<NSMutableArray> orderedKeys = NSMutableArray::arrayWithCapacity(count);
  HB::detail::buildOrderedEntries(objects, keys, count, entries.get(), orderedKeys.get());
  return initWithDictionaryOrderedKeys(entries, orderedKeys);
}

uint64_t HBOrderedDictionary::count() const { return dictionary_->count(); }

Id HBOrderedDictionary::objectForKey(const Id& key) const { return dictionary_->objectForKey(key); }

void HBOrderedDictionary::enumerateKeysAndObjectsUsingBlock(
    HB::FunctionRef<void(const Id&, const Id&, bool&)> block) const {
  bool stop = false;
  for (const Id& key : *orderedKeys_) {
    block(key, dictionary_->objectForKey(key), stop);
    if (stop) return;
  }
}

Ref<NSEnumerator> HBOrderedDictionary::keyEnumerator() const {
  return NSEnumerator::enumeratorWithObjectsReverse(orderedKeys_->vector(), false);
}

Ref<NSEnumerator> HBOrderedDictionary::reverseKeyEnumerator() const {
  return NSEnumerator::enumeratorWithObjectsReverse(orderedKeys_->vector(), true);
}

Ref<NSArray> HBOrderedDictionary::allKeys() const { return orderedKeys_; }

Id HBOrderedDictionary::firstKey() const { return orderedKeys_->count() ? orderedKeys_->objectAtIndex(0) : Id(); }

Id HBOrderedDictionary::lastKey() const {
  const uint64_t n = orderedKeys_->count();
  return n ? orderedKeys_->objectAtIndex(n - 1) : Id();
}

Id HBOrderedDictionary::firstObject() const {
  const Id key = firstKey();
  return key ? dictionary_->objectForKey(key) : Id();
}

Id HBOrderedDictionary::lastObject() const {
  const Id key = lastKey();
  return key ? dictionary_->objectForKey(key) : Id();
}

Id HBOrderedDictionary::objectAtIndex(uint64_t index) const {
  return dictionary_->objectForKey(orderedKeys_->objectAtIndex(index));
}

bool HBOrderedDictionary::isEqualToOrderedDictionary(const Id& other) const {
  return HB::detail::isEqualToOrderedParts(orderedKeys_, dictionary_, other);
}

uint64_t HBOrderedDictionary::countByEnumeratingWithStateObjectsCount(NSFastEnumerationState& state, Id* buffer,
                                                                      uint64_t length) const {
  return orderedKeys_->countByEnumeratingWithStateObjectsCount(state, buffer, length);
}

QString HBOrderedDictionary::descriptionWithLocaleIndent(const Id& locale, uint64_t level) const {
  return descriptionOfOrderedDictionaryWithLocaleIndent(this, locale, level);
}

Id HBOrderedDictionary::copyWithZone(void*) const { return Id(const_cast<HBOrderedDictionary*>(this)); }

Id HBOrderedDictionary::mutableCopyWithZone(void*) const {
  return HBMutableOrderedDictionary::alloc()->initWithMutableDictionaryMutableOrderedKeys(
      NSMutableDictionary::dictionaryWithDictionary(dictionary_), NSMutableArray::arrayWithArray(orderedKeys_));
}
