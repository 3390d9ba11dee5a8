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

void HBManagedObjectContext::registerKVNotificationForObjectProperty(HBManagedObject* object,
                                                                     HBPropertyDefinition* property) {
  const bool batchExisted = bool(kvNotificationInfosByObjectPointer_);
  if (!batchExisted) kvNotificationInfosByObjectPointer_ = std::make_unique<KVNotificationInfos>();
  auto& properties = (*kvNotificationInfosByObjectPointer_)[object];
  // The first previous value of the batch stays.
  if (properties.find(property) == properties.end()) {
    properties.emplace(property, HB::KVNotificationInfo{kvPreviousValueForObjectProperty(object, property)});
  }
  if (!batchExisted) didAddDelayedActionWithRestriction(HBPerformMomentIntermediate);
}

void HBManagedObjectContext::clearKVNotificationsForObject(HBManagedObject* object) {
  if (kvNotificationInfosByObjectPointer_) kvNotificationInfosByObjectPointer_->erase(object);
}

bool HBManagedObjectContext::notifyKVObservedProperties() {
  if (!kvNotificationInfosByObjectPointer_) return false;
  // Detached first: registrations made during delivery start a new batch.
  const std::unique_ptr<KVNotificationInfos> batch = std::move(kvNotificationInfosByObjectPointer_);
  for (auto& [object, properties] : *batch) {
    const Ref<HBManagedObject> keep(object);
    const auto copy = properties;
    for (const auto& [property, info] : copy) object->notifyObservedPropertyPreviousValue(property, info.previousValue);
  }
  return !batch->empty();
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
