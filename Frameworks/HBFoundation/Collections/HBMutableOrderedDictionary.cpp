// HBMutableOrderedDictionary: ordered setting and removal, with a check against changes
// during enumeration.
#include "HBFoundation/Collections/HBMutableOrderedDictionary.h"

#include "HBFoundation/Collections/HBOrderedDictionary-Internal.h"
#include "HBFoundation/Collections/HBOrderedDictionary.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCollection-Internal.h"
#include "HBFoundation/Platform/Foundation/NSEnumerator.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSIndexSet.h"
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <cstring>
#include <vector>

HB_IMPLEMENT_CLASS(HBMutableOrderedDictionary, NSMutableDictionary) {
  HB_METHOD(b, "firstKey", HBMutableOrderedDictionary, firstKey);
  HB_METHOD(b, "lastKey", HBMutableOrderedDictionary, lastKey);
  HB_METHOD(b, "firstObject", HBMutableOrderedDictionary, firstObject);
  HB_METHOD(b, "lastObject", HBMutableOrderedDictionary, lastObject);
  HB_INITIALIZER(b, "initWithMutableDictionary:mutableOrderedKeys:", HBMutableOrderedDictionary,
                 initWithMutableDictionaryMutableOrderedKeys);
}

Ref<HBMutableOrderedDictionary> HBMutableOrderedDictionary::dictionary() { return alloc()->init(); }

Ref<HBMutableOrderedDictionary> HBMutableOrderedDictionary::dictionaryWithCapacity(uint64_t capacity) {
  return alloc()->initWithCapacity(capacity);
}

Ref<HBMutableOrderedDictionary> HBMutableOrderedDictionary::of(std::initializer_list<std::pair<Id, Id>> entries) {
  std::vector<Id> objects, keys;
  for (const auto& [key, object] : entries) keys.push_back(key), objects.push_back(object);
  return alloc()->initWithObjectsForKeysCount(objects.data(), keys.data(), keys.size());
}

Ref<HBMutableOrderedDictionary> HBMutableOrderedDictionary::dictionaryWithDictionary(const Ref<NSDictionary>& other) {
  Ref<HBMutableOrderedDictionary> result = alloc()->initWithCapacity(NS::count(other));
  result->addEntriesFromDictionary(other);
  return result;
}

Ref<HBMutableOrderedDictionary> HBMutableOrderedDictionary::initWithMutableDictionaryMutableOrderedKeys(
    const Ref<NSMutableDictionary>& dictionary, const Ref<NSMutableArray>& orderedKeys) {
  if (!super::init()) return nullptr;
  dictionary_ = dictionary ? dictionary : NSMutableDictionary::dictionary();
  orderedKeys_ = orderedKeys ? orderedKeys : NSMutableArray::array();
  return this;
}

Ref<HBMutableOrderedDictionary> HBMutableOrderedDictionary::init() { return initWithCapacity(0); }

Ref<HBMutableOrderedDictionary> HBMutableOrderedDictionary::initWithCapacity(uint64_t capacity) {
  // The platform dictionary here has no capacity to reserve; the key list does.
  return initWithMutableDictionaryMutableOrderedKeys(NSMutableDictionary::dictionary(),
                                                     NSMutableArray::arrayWithCapacity(capacity));
}

Ref<HBMutableOrderedDictionary> HBMutableOrderedDictionary::initWithObjectsForKeysCount(const Id* objects,
                                                                                        const Id* keys,
                                                                                        uint64_t count) {
  const Ref<NSMutableDictionary> entries = NSMutableDictionary::dictionary();
  const Ref<NSMutableArray> orderedKeys = NSMutableArray::arrayWithCapacity(count);
  HB::detail::buildOrderedEntries(objects, keys, count, entries.get(), orderedKeys.get());
  return initWithMutableDictionaryMutableOrderedKeys(entries, orderedKeys);
}

uint64_t HBMutableOrderedDictionary::count() const { return dictionary_->count(); }

Id HBMutableOrderedDictionary::objectForKey(const Id& key) const { return dictionary_->objectForKey(key); }

void HBMutableOrderedDictionary::checkMutations(uint64_t mutations) const {
  if (mutations == mutations_) return;
  NSException::raise(NSGenericException,
                     QStringLiteral("*** Collection <%1: %2> was mutated while being enumerated.")
                         .arg(className())
                         .arg(quintptr(this), 0, 16));
}

void HBMutableOrderedDictionary::enumerateKeysAndObjectsUsingBlock(
    HB::FunctionRef<void(const Id&, const Id&, bool&)> block) const {
  const uint64_t mutations = mutations_;
  bool stop = false;
  for (uint64_t i = 0; i < orderedKeys_->count(); ++i) {
    const Id key = orderedKeys_->objectAtIndex(i);
    block(key, dictionary_->objectForKey(key), stop);
    checkMutations(mutations);
    if (stop) return;
  }
}

Ref<NSEnumerator> HBMutableOrderedDictionary::keyEnumerator() const {
  return NSEnumerator::enumeratorWithObjectsReverse(orderedKeys_->vector(), false);
}

Ref<NSEnumerator> HBMutableOrderedDictionary::reverseKeyEnumerator() const {
  return NSEnumerator::enumeratorWithObjectsReverse(orderedKeys_->vector(), true);
}

Ref<NSArray> HBMutableOrderedDictionary::allKeys() const { return NSArray::arrayWithArray(orderedKeys_); }

Id HBMutableOrderedDictionary::firstKey() const {
  return orderedKeys_->count() ? orderedKeys_->objectAtIndex(0) : Id();
}

Id HBMutableOrderedDictionary::lastKey() const {
  const uint64_t n = orderedKeys_->count();
  return n ? orderedKeys_->objectAtIndex(n - 1) : Id();
}

Id HBMutableOrderedDictionary::firstObject() const {
  const Id key = firstKey();
  return key ? dictionary_->objectForKey(key) : Id();
}

Id HBMutableOrderedDictionary::lastObject() const {
  const Id key = lastKey();
  return key ? dictionary_->objectForKey(key) : Id();
}

Id HBMutableOrderedDictionary::objectAtIndex(uint64_t index) const {
  return dictionary_->objectForKey(orderedKeys_->objectAtIndex(index));
}

bool HBMutableOrderedDictionary::isEqualToOrderedDictionary(const Id& other) const {
  return HB::detail::isEqualToOrderedParts(orderedKeys_, dictionary_, other);
}

void HBMutableOrderedDictionary::setObjectForKey(const Id& object, const Id& key) {
  // Checked first, so that a refused call changes nothing.
  HB::detail::requireNonNil(key, "-[HBMutableOrderedDictionary setObject:forKey:] key");
  HB::detail::requireNonNil(object, "-[HBMutableOrderedDictionary setObject:forKey:]");
  ++mutations_;
  if (dictionary_->objectForKey(key)) orderedKeys_->removeObjectAtIndex(orderedKeys_->indexOfObject(key));
  const Id copiedKey = key->copy();
  dictionary_->setObjectForKey(object, copiedKey);
  orderedKeys_->addObject(copiedKey);
}

void HBMutableOrderedDictionary::removeObjectForKey(const Id& key) {
  if (!key || !dictionary_->objectForKey(key)) return;
  ++mutations_;
  orderedKeys_->removeObjectAtIndex(orderedKeys_->indexOfObject(key));
  dictionary_->removeObjectForKey(key);
}

void HBMutableOrderedDictionary::removeAllObjects() {
  ++mutations_;
  dictionary_->removeAllObjects();
  orderedKeys_->removeAllObjects();
}

void HBMutableOrderedDictionary::removeObjectAtIndex(uint64_t index) {
  const Id key = orderedKeys_->objectAtIndex(index);  // raises beyond the count
  ++mutations_;
  dictionary_->removeObjectForKey(key);
  orderedKeys_->removeObjectAtIndex(index);
}

void HBMutableOrderedDictionary::removeObjectsAtIndexes(const Ref<NSIndexSet>& indexes) {
  if (!indexes || indexes->count() == 0) return;
  const uint64_t n = orderedKeys_->count();
  if (indexes->lastIndex() >= n) {
    HB::detail::raiseIndexBeyondBounds("-[HBMutableOrderedDictionary removeObjectsAtIndexes:]", indexes->lastIndex(), n);
  }
  ++mutations_;
  std::vector<uint64_t> positions;
  indexes->enumerateIndexesUsingBlock([&](uint64_t index, bool&) { positions.push_back(index); });
  for (uint64_t index : positions) dictionary_->removeObjectForKey(orderedKeys_->objectAtIndex(index));
  // From the back, so that the positions still to remove keep their places.
  for (auto it = positions.rbegin(); it != positions.rend(); ++it) orderedKeys_->removeObjectAtIndex(*it);
}

uint64_t HBMutableOrderedDictionary::countByEnumeratingWithStateObjectsCount(NSFastEnumerationState& state,
                                                                             Id* buffer, uint64_t length) const {
  // state.state is the next position; the change count at the start lives in the extra bytes.
  if (state.state == 0) {
    std::memcpy(state.extra, &mutations_, sizeof mutations_);
  } else {
    uint64_t mutations = 0;
    std::memcpy(&mutations, state.extra, sizeof mutations);
    checkMutations(mutations);
  }
  const uint64_t total = orderedKeys_->count();
  uint64_t filled = 0;
  while (filled < length && state.state < total) buffer[filled++] = orderedKeys_->objectAtIndex(state.state++);
  return filled;
}

QString HBMutableOrderedDictionary::descriptionWithLocaleIndent(const Id& locale, uint64_t level) const {
  return HBOrderedDictionary::descriptionOfOrderedDictionaryWithLocaleIndent(this, locale, level);
}

Id HBMutableOrderedDictionary::copyWithZone(void*) const {
  return HBOrderedDictionary::alloc()->initWithDictionaryOrderedKeys(dictionary_, orderedKeys_);
}

Id HBMutableOrderedDictionary::mutableCopyWithZone(void*) const {
  const Id arguments[] = {Id(NSMutableDictionary::dictionaryWithDictionary(dictionary_)),
                          Id(NSMutableArray::arrayWithArray(orderedKeys_))};
  return class_()->createInstance(HB_SEL("initWithMutableDictionary:mutableOrderedKeys:"), arguments);
}
