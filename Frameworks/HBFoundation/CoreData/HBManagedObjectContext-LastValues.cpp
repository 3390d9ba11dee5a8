// HBManagedObjectContext(LastValues): batched change notification and last values.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

#include "HBFoundation/CoreData/HBDerivedPropertyDefinition.h"
#include "HBFoundation/CoreData/HBDynamicDependency.h"
#include "HBFoundation/CoreData/HBManagedObject.h"
#include "HBFoundation/CoreData/HBPropertyCalculationStep.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSNotification.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"
#include "HBFoundation/Platform/Runtime/NSCopying.h"

#include <boost/container/small_vector.hpp>
#include <sparsehash/dense_hash_map>

#include <algorithm>
#include <cstdint>
#include <vector>

// MARK: Batched notification

Id HBManagedObjectContext::kvPreviousValueForObjectProperty(HBManagedObject* object, HBPropertyDefinition* property) {
  // Only a derived property reports a previous value: the one cached before the change (nil
  // while not yet calculated).
  if (!object || !property || !property->isDerived()) return nullptr;
  auto* derived = dynamic_cast<HBDerivedPropertyDefinition*>(property);
  if (!derived) return nullptr;
  object->ensureDerivedPropertyInstances();
  return object->cachedDerivedValueAtIndex(derived->derivedPropertyIndex());
}

// One batch of pending notifications. Registering and clearing run once per change, so the
// batch keeps one record per object in a vector found through an open-addressing index (no
// allocation per change); delivery sorts the records by object and property address, the
// order the batch has always been delivered in.
struct HBManagedObjectContext::KVNotificationBatch {
  struct ObjectRecord {
    HBManagedObject* object = nullptr;  // nil once cleared
    // Kept sorted by definition address; most objects have one observed property changed.
    boost::container::small_vector<std::pair<HBPropertyDefinition*, HB::KVNotificationInfo>, 1> properties;
  };
  std::vector<ObjectRecord> records;
  google::dense_hash_map<HBManagedObject*, uint32_t> recordIndexByObject;

  KVNotificationBatch() {
    recordIndexByObject.set_empty_key(nullptr);
    // Never a real object's address (objects are 16-byte aligned); never dereferenced.
    recordIndexByObject.set_deleted_key(reinterpret_cast<HBManagedObject*>(uintptr_t(1)));
  }

  ObjectRecord& recordFor(HBManagedObject* object) {
    const auto [it, inserted] = recordIndexByObject.insert({object, uint32_t(records.size())});
    if (inserted) records.push_back(ObjectRecord{object, {}});
    return records[it->second];
  }

  void clear(HBManagedObject* object) {
    const auto it = recordIndexByObject.find(object);
    if (it == recordIndexByObject.end()) return;
    ObjectRecord& record = records[it->second];
    record.object = nullptr;
    // Released after the record is unreachable: a release may run code that registers.
    const auto released = std::move(record.properties);
    recordIndexByObject.erase(it);
  }
};

void HBManagedObjectContext::KVNotificationBatchDeleter::operator()(KVNotificationBatch* batch) const { delete batch; }

void HBManagedObjectContext::registerKVNotificationForObjectProperty(HBManagedObject* object,
                                                                     HBPropertyDefinition* property) {
  const bool batchExisted = bool(kvNotificationInfosByObjectPointer_);
  if (!batchExisted) kvNotificationInfosByObjectPointer_.reset(new KVNotificationBatch);
  auto& properties = kvNotificationInfosByObjectPointer_->recordFor(object).properties;
  // The first previous value of the batch stays.
  const auto place = std::lower_bound(properties.begin(), properties.end(), property,
                                      [](const auto& entry, HBPropertyDefinition* p) { return entry.first < p; });
  if (place == properties.end() || place->first != property) {
    // Looked up before inserting: the previous value's lookup may register in this batch too.
    Id previousValue = kvPreviousValueForObjectProperty(object, property);
    auto& current = kvNotificationInfosByObjectPointer_->recordFor(object).properties;
    const auto at = std::lower_bound(current.begin(), current.end(), property,
                                     [](const auto& entry, HBPropertyDefinition* p) { return entry.first < p; });
    if (at == current.end() || at->first != property) {
      current.insert(at, {property, HB::KVNotificationInfo{std::move(previousValue)}});
    }
  }
  if (!batchExisted) didAddDelayedActionWithRestriction(HBPerformMomentIntermediate);
}

void HBManagedObjectContext::clearKVNotificationsForObject(HBManagedObject* object) {
  if (kvNotificationInfosByObjectPointer_) kvNotificationInfosByObjectPointer_->clear(object);
}

bool HBManagedObjectContext::notifyKVObservedProperties() {
  if (!kvNotificationInfosByObjectPointer_) return false;
  // Detached first: registrations made during delivery start a new batch.
  const auto batch = std::move(kvNotificationInfosByObjectPointer_);
  std::vector<KVNotificationBatch::ObjectRecord*> live;
  live.reserve(batch->records.size());
  for (KVNotificationBatch::ObjectRecord& record : batch->records) {
    if (record.object) live.push_back(&record);
  }
  std::sort(live.begin(), live.end(), [](const auto* a, const auto* b) { return a->object < b->object; });
  for (KVNotificationBatch::ObjectRecord* record : live) {
    const Ref<HBManagedObject> keep(record->object);
    for (const auto& [property, info] : record->properties) {
      record->object->notifyObservedPropertyPreviousValue(property, info.previousValue);
    }
  }
  return !live.empty();
}

// MARK: Enabling and cycles

void HBManagedObjectContext::disableLastValuesRegistration() { ++lastValuesDisableCount_; }

void HBManagedObjectContext::enableLastValuesRegistration() {
  if (lastValuesDisableCount_ == 1) performPendingActionsAtMoment(HBPerformMomentIntermediate);
  if (lastValuesDisableCount_ > 0) --lastValuesDisableCount_;
}

bool HBManagedObjectContext::isLastValuesRegistrationEnabled() const { return lastValuesDisableCount_ == 0; }

void HBManagedObjectContext::registerChangeForLastValues() {
  ensureOpenChangeGroup();
  if (didRegisterChangeForLastValues_) return;
  didRegisterChangeForLastValues_ = true;
  cleanupObjectsDeletedInCycle();
  clearRememberedLastValues();
  fireWasValueModifiedDependencies();
}

bool HBManagedObjectContext::changeForLastValuesHasBeenRegisteredInCurrentChangeGroup() const {
  return isInChangeGroup() && didRegisterChangeForLastValues_;
}

// MARK: Remembered values

void HBManagedObjectContext::rememberLastValueForObjectAndPropertyOverwriteExisting(const Id& value,
                                                                                    HBManagedObject* object,
                                                                                    HBPropertyDefinition* property,
                                                                                    bool overwrite) {
  const HB::ObjectPropertyKey key{object, property};
  if (!overwrite && lastValuesByObjectProperty_.contains(key)) return;
  // A mutable value could change under the remembered one.
  const bool copyable = value && dynamic_cast<NSCopying*>(value.get());
  lastValuesByObjectProperty_[key] = copyable ? value->copy() : value;
}

bool HBManagedObjectContext::hasRememberedLastValueForObjectAndProperty(Id* value, HBManagedObject* object,
                                                                        HBPropertyDefinition* property) const {
  const auto it = lastValuesByObjectProperty_.find(HB::ObjectPropertyKey{object, property});
  if (it == lastValuesByObjectProperty_.end()) return false;
  if (value) *value = it->second;
  return true;
}

void HBManagedObjectContext::clearRememberedLastValues() {
  // Swapped out first: releasing a value may run code that reads the map.
  std::unordered_map<HB::ObjectPropertyKey, Id, HB::ObjectPropertyKeyHash> released;
  released.swap(lastValuesByObjectProperty_);
  if (objectsInsertedInCycle_) objectsInsertedInCycle_->clear();
}

void HBManagedObjectContext::performWithUsingLastValues(const std::function<void()>& block) {
  const bool saved = _useLastValues;
  _useLastValues = true;
  HB::ScopeExit restore([this, saved] { _useLastValues = saved; });
  block();
}

void HBManagedObjectContext::rememberObjectAsInsertedInCycle(HBManagedObject* object) {
  if (!objectsInsertedInCycle_) objectsInsertedInCycle_ = std::make_unique<std::unordered_set<HBManagedObject*>>();
  objectsInsertedInCycle_->insert(object);
}

bool HBManagedObjectContext::wasObjectInsertedInCycle(HBManagedObject* object) const {
  return objectsInsertedInCycle_ && objectsInsertedInCycle_->contains(object);
}

// MARK: Deleted objects, two generations

void HBManagedObjectContext::addToObjectsDeletedInCycle(HBManagedObject* object) {
  if (!deletedObjectsOfCurrentCyle_) deletedObjectsOfCurrentCyle_ = NSMutableSet::set();
  deletedObjectsOfCurrentCyle_->addObject(Id(object));
}

void HBManagedObjectContext::removeFromObjectsDeletedInCycle(HBManagedObject* object) {
  if (deletedObjectsOfCurrentCyle_) deletedObjectsOfCurrentCyle_->removeObject(Id(object));
  if (deletedObjectsOfLastCyle_) deletedObjectsOfLastCyle_->removeObject(Id(object));
}

bool HBManagedObjectContext::isDeletedInCurrentCycle(HBManagedObject* object) const {
  return deletedObjectsOfCurrentCyle_ && deletedObjectsOfCurrentCyle_->containsObject(Id(object));
}

bool HBManagedObjectContext::shouldObjectDelayFreeDerivedValues(HBManagedObject* object) const {
  return isDeletedInCurrentCycle(object) ||
         (deletedObjectsOfLastCyle_ && deletedObjectsOfLastCyle_->containsObject(Id(object)));
}

void HBManagedObjectContext::cleanupObjectsDeletedInCycle() {
  const Ref<NSMutableSet> previous = std::exchange(deletedObjectsOfLastCyle_, deletedObjectsOfCurrentCyle_);
  deletedObjectsOfCurrentCyle_ = nullptr;
  for (const Id& object : NS::enumerable(previous)) {
    if (Ref<HBManagedObject> managed = object.as<HBManagedObject>()) managed->clearPManagedObjectContext();
  }
}

void HBManagedObjectContext::handleObjectsDidChangeNotification(const Ref<NSNotification>& notification) {
  const Ref<NSDictionary> userInfo = notification ? notification->userInfo() : nullptr;
  const Id invalidated = userInfo ? userInfo->objectForKey(Id(QString(NSInvalidatedObjectsKey))) : nullptr;
  for (const Id& object : NS::enumerable(invalidated)) {
    if (Ref<HBManagedObject> managed = object.as<HBManagedObject>()) {
      removeFromObjectsDeletedInCycle(managed.get());
      managed->clearPManagedObjectContext();
    }
  }
}

// MARK: Was-value-modified dependencies

void HBManagedObjectContext::registerCurrentWasValueModifiedDependency() {
  if (!_currentCalculationStep) return;
  for (const Ref<HBDynamicDependency>& dependency : _currentCalculationStep->dependencyStack) {
    if (!dependency->isObserverDependency()) continue;
    if (!wasValueModifiedDependencies_) wasValueModifiedDependencies_ = NSMutableSet::set();
    wasValueModifiedDependencies_->addObject(Id(dependency));
  }
}

void HBManagedObjectContext::fireWasValueModifiedDependencies() {
  const Ref<NSMutableSet> dependencies = std::exchange(wasValueModifiedDependencies_, nullptr);
  if (!dependencies) return;
  const Ref<NSArray> members = dependencies->allObjects();
  for (const Id& member : NS::enumerable(Id(members))) {
    if (Ref<HBDynamicDependency> dependency = member.as<HBDynamicDependency>()) dependency->fire();
  }
}
