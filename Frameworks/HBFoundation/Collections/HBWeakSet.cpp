// HBWeakSet: entries by address, enumeration with its mutation check, dropping dead entries,
// equality and the cached hash.
#include "HBFoundation/Collections/HBWeakSet.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <algorithm>

HB_IMPLEMENT_CLASS(HBWeakSet, NSSet) {}

Ref<HBWeakSet> HBWeakSet::set() { return alloc()->initWithObjects({}); }

Ref<HBWeakSet> HBWeakSet::setWithObject(const Id& object) { return alloc()->initWithObjects({object}); }

Ref<HBWeakSet> HBWeakSet::of(std::initializer_list<Id> objects) {
  return alloc()->initWithObjects(std::vector<Id>(objects));
}

Ref<HBWeakSet> HBWeakSet::setWithSet(const Ref<NSSet>& set) {
  std::vector<Id> members;
  if (set) {
    members.reserve(set->count());
    set->enumerateObjectsUsingBlock([&](const Id& member, bool&) { members.push_back(member); });
  }
  return alloc()->initWithObjects(members);
}

Ref<HBWeakSet> HBWeakSet::setWithArray(const Ref<NSArray>& array) {
  return alloc()->initWithObjects(array ? array->vector() : std::vector<Id>());
}

Ref<HBWeakSet> HBWeakSet::initWithObjects(const std::vector<Id>& objects) {
  impl_.reserve(objects.size());
  for (const Id& object : objects) {
    if (!object) NSException::raise(NSInvalidArgumentException, u"-[HBWeakSet initWithObjects:count:]: object cannot be nil"_qs);
    impl_.emplace(object.get(), WeakRef<NSObject>(object));
  }
  return this;
}

uint64_t HBWeakSet::count() const { return impl_.size(); }

Id HBWeakSet::member(const Id& object) const {
  if (!object) return nullptr;
  const auto it = impl_.find(object.get());
  return it == impl_.end() ? Id() : it->second.lock();
}

void HBWeakSet::checkNotMutatedDuringEnumeration() const {
  if (mutationCount_ != 0) {
    NSException::raiseFormat(NSGenericException, u"*** Collection %@ was mutated while being enumerated."_qs,
                             Id(const_cast<HBWeakSet*>(this)));
  }
}

void HBWeakSet::enumerateObjectsUsingBlock(HB::FunctionRef<void(const Id&, bool&)> block) const {
  mutationCount_ = 0;
  bool stop = false;
  for (auto it = impl_.begin(); it != impl_.end(); ++it) {
    const Id member = it->second.lock();  // loaded once; the block works with this object
    if (!member) continue;
    block(member, stop);
    // Before advancing: removeDeletedElements() in the block may have erased `it`.
    checkNotMutatedDuringEnumeration();
    if (stop) return;
  }
}

HBWeakSet::const_iterator::const_iterator(const HBWeakSet* set, bool atEnd) : set_(set), atEnd_(atEnd) {
  if (atEnd_) return;
  set_->mutationCount_ = 0;
  position_ = set_->impl_.begin();
  loadLive();
}

void HBWeakSet::const_iterator::loadLive() {
  for (; position_ != set_->impl_.end(); ++position_) {
    current_ = position_->second.lock();
    if (current_) return;
  }
  current_ = nullptr;
  atEnd_ = true;
}

HBWeakSet::const_iterator& HBWeakSet::const_iterator::operator++() {
  set_->checkNotMutatedDuringEnumeration();
  ++position_;
  loadLive();
  return *this;
}

bool HBWeakSet::removeDeletedElements() {
  ++mutationCount_;
  bool removed = false;
  for (auto it = impl_.begin(); it != impl_.end();) {
    if (it->second.lock()) {
      ++it;
    } else {
      it = impl_.erase(it);
      removed = true;
    }
  }
  if (removed) hash_ = 0;
  return removed;
}

bool HBWeakSet::isEqual(const NSObject* other) const {
  auto* set = dynamic_cast<const HBWeakSet*>(other);
  if (!set || set->impl_.size() != impl_.size()) return false;
  for (const auto& [address, reference] : impl_) {
    const auto it = set->impl_.find(address);
    if (it == set->impl_.end()) return false;
    // Two dead entries at one address count as the same.
    if (it->second.lock() != reference.lock()) return false;
  }
  return true;
}

uint64_t HBWeakSet::hash() const {
  if (hash_ != 0) return hash_;
  std::vector<uint64_t> addresses;
  addresses.reserve(impl_.size());
  for (const auto& entry : impl_) addresses.push_back(uint64_t(reinterpret_cast<uintptr_t>(entry.first)));
  std::sort(addresses.begin(), addresses.end());
  // A range hash over the pointer hashes: h(a) = a + (a >> 3), combined in ascending order,
  // so sets made from the same objects hash alike whatever order they were given in.
  uint64_t value = 0;
  for (const uint64_t a : addresses) value ^= (a + (a >> 3)) + 0x9e3779b9u + (value << 6) + (value >> 2);
  hash_ = value;  // a result of 0 is computed again next time
  return value;
}
