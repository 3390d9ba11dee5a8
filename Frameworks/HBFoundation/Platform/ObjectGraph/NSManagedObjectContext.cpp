// NSManagedObjectContext: queues, registration, processing, saving, rollback, reset, refresh.
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectContext.h"

#include "HBFoundation/Platform/Dispatch/MainQueue.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSMutableSet.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSUndoManager.h"
#include "HBFoundation/Platform/ObjectGraph/LockOrder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSAttributeDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/NSMergePolicy.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <map>

HB_IMPLEMENT_CLASS(NSManagedObjectContext, NSObject) {
  HB_INITIALIZER(b, "initWithConcurrencyType:", NSManagedObjectContext, initWithConcurrencyType);
  b.property("hasChanges", &NSManagedObjectContext::hasChanges);
}

namespace objectgraph {

Ref<NSManagedObject> IdentityMap::lookup(const Id& objectID) {
  std::lock_guard lock(mutex);
  auto it = objects.find(objectID);
  if (it == objects.end() || !it->second->tryRetain()) return nullptr;
  return Ref<NSManagedObject>::adopt(it->second);
}

void IdentityMap::insert(const Id& objectID, NSManagedObject* object) {
  Id replaced;  // released outside the lock
  std::lock_guard lock(mutex);
  auto [it, added] = objects.try_emplace(objectID, object);
  if (!added) it->second = object;
}

void IdentityMap::remove(const Id& objectID, const NSManagedObject* object) {
  Id key;  // the key is released outside the lock
  std::lock_guard lock(mutex);
  auto it = objects.find(objectID);
  if (it != objects.end() && it->second == object) {
    key = it->first;
    objects.erase(it);
  }
}

std::vector<Ref<NSManagedObject>> IdentityMap::takeAll() {
  std::vector<Ref<NSManagedObject>> live;
  std::unordered_map<Id, NSManagedObject*, NS::EqualHash, NS::EqualTo> keys;
  {
    std::lock_guard lock(mutex);
    for (auto& [id, object] : objects) {
      if (object->tryRetain()) {
        object->context_ = nullptr;
        live.push_back(Ref<NSManagedObject>::adopt(object));
      }
    }
    keys.swap(objects);
  }
  return live;
}

std::vector<Ref<NSManagedObject>> IdentityMap::all() {
  std::vector<Ref<NSManagedObject>> live;
  std::lock_guard lock(mutex);
  for (auto& [id, object] : objects) {
    if (object->tryRetain()) live.push_back(Ref<NSManagedObject>::adopt(object));
  }
  return live;
}

bool ObjectSet::insert(NSManagedObject* object) {
  if (!index_.insert(object).second) return false;
  items_.emplace_back(object);
  return true;
}

bool ObjectSet::erase(NSManagedObject* object) {
  if (!index_.erase(object)) return false;
  std::erase_if(items_, [object](const Ref<NSManagedObject>& o) { return o.get() == object; });
  return true;
}

Ref<NSSet> ObjectSet::asSet() const {
  std::vector<Id> all(items_.begin(), items_.end());
  return NSSet::setWithVector(all);
}

}  // namespace objectgraph

namespace {

Ref<NSError> contextError(int64_t code, const QString& reason, const Ref<NSDictionary>& extra = nullptr) {
  Ref<NSMutableDictionary> info = NSMutableDictionary::dictionaryWithDictionary(extra);
  info->setObjectForKey(Id(reason), Id(QStringLiteral("NSDebugDescription")));
  return NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, code, info->copy().as<NSDictionary>());
}

NSClass* classForEntity(const NSEntityDescription* entity) {
  NSClass* cls = NSClassFromString(entity->managedObjectClassName());
  if (!cls || !cls->isSubclassOfClass(NSManagedObject::classObject())) cls = NSManagedObject::classObject();
  return cls;
}

}  // namespace

NSManagedObjectContext::NSManagedObjectContext() = default;
NSManagedObjectContext::~NSManagedObjectContext() = default;

void NSManagedObjectContext::dealloc() {
  if (coordinator_) coordinator_->unregisterContext(this);
  // Every registered object becomes a fault: loaded pairs hold each other, and nothing else
  // would break those cycles.
  for (const Ref<NSManagedObject>& o : takeRegisteredObjects()) o->turnIntoFault();
  super::dealloc();
}

Ref<NSManagedObjectContext> NSManagedObjectContext::initWithConcurrencyType(NSManagedObjectContextConcurrencyType type) {
  if (type != NSPrivateQueueConcurrencyType && type != NSMainQueueConcurrencyType) return nullptr;
  type_ = type;
  mergePolicy_ = NSErrorMergePolicy;
  map_ = std::make_shared<objectgraph::IdentityMap>();
  if (type == NSPrivateQueueConcurrencyType) queue_ = dispatch::Queue::createSerial(QStringLiteral("NSManagedObjectContext"));
  return this;
}

// MARK: Queue

bool NSManagedObjectContext::isCurrentQueueForObjectAccess() const {
  if (type_ == NSMainQueueConcurrencyType) return dispatch::isMainThread();
  return queueThread_.load(std::memory_order_acquire) == std::this_thread::get_id();
}

void NSManagedObjectContext::performBlock(std::function<void()> block) {
  Ref<NSManagedObjectContext> self(this);
  auto run = [self, block = std::move(block)] {
    const std::thread::id previous = self->queueThread_.exchange(std::this_thread::get_id());
    HB::ScopeExit restore([&] { self->queueThread_.store(previous); });
    block();
  };
  if (type_ == NSMainQueueConcurrencyType) {
    dispatch::Queue::main()->async(std::move(run));
  } else {
    queue_->async(std::move(run));
  }
}

void NSManagedObjectContext::performBlockAndWait(HB::FunctionRef<void()> block) {
  if (isCurrentQueueForObjectAccess()) {
    block();
    return;
  }
  auto run = [&] {
    const std::thread::id previous = queueThread_.exchange(std::this_thread::get_id());
    HB::ScopeExit restore([&] { queueThread_.store(previous); });
    block();
  };
  objectgraph::checkContextQueueEntry();
  if (type_ == NSMainQueueConcurrencyType) {
    dispatch::Queue::main()->sync(run);
  } else {
    queue_->sync(run);
  }
}

void NSManagedObjectContext::assertQueue() const {
#if HB_DEBUG_CHECKS
  HBAssert(isCurrentQueueForObjectAccess(), "A context was used outside its queue.");
#endif
}

void NSManagedObjectContext::setPersistentStoreCoordinator(const Ref<NSPersistentStoreCoordinator>& coordinator) {
  if (coordinator == coordinator_) return;
  // The coordinator knows its contexts (to tell them of removed stores) without owning them.
  if (coordinator_) coordinator_->unregisterContext(this);
  coordinator_ = coordinator;
  if (coordinator_) coordinator_->registerContext(this);
}

void NSManagedObjectContext::setUndoManager(const Ref<NSUndoManager>& undoManager) { undoManager_ = undoManager; }

// MARK: Registration

void NSManagedObjectContext::registerObject(NSManagedObject* object) {
  object->context_ = this;
  object->map_ = map_;
  map_->insert(Id(object->objectID_), object);
}

Ref<NSManagedObject> NSManagedObjectContext::registeredObjectForID(const Ref<NSManagedObjectID>& objectID) const {
  return objectID ? map_->lookup(Id(objectID)) : nullptr;
}

Ref<NSManagedObject> NSManagedObjectContext::makeObject(const Ref<NSManagedObjectID>& objectID) {
  Ref<NSManagedObject> object = classForEntity(objectID->entity().get())->createInstance().as<NSManagedObject>();
  object->entity_ = objectID->entity();
  object->objectID_ = objectID;
  object->isFault_ = true;
  object->slots_.assign(object->entity_->slotProperties().size(), Id());
  object->filled_.assign(object->slots_.size(), false);
  registerObject(object.get());
  object->awakeAsFault();
  return object;
}

Ref<NSManagedObject> NSManagedObjectContext::objectWithID(const Ref<NSManagedObjectID>& objectID) {
  if (!objectID) return nullptr;
  if (Ref<NSManagedObject> existing = map_->lookup(Id(objectID))) return existing;
  return makeObject(objectID);
}

Ref<NSManagedObject> NSManagedObjectContext::objectForRow(const objectgraph::RowRef& row,
                                                          const Ref<NSPersistentStore>& store,
                                                          const QString& storeIdentifier, bool refresh) {
  const Ref<NSManagedObjectID> id =
      objectgraph::ObjectIDFactory::permanentID(Ref<NSEntityDescription>(row->entity), Id(store), storeIdentifier, row->key);
  if (Ref<NSManagedObject> existing = map_->lookup(Id(id))) {
    takeFetchedRow(existing.get(), row, refresh);
    return existing;
  }
  Ref<NSManagedObject> object = makeObject(id);
  object->row_ = row;  // the fault fires without asking the store again
  return object;
}

objectgraph::RowRef NSManagedObjectContext::loadRow(NSManagedObject* object, Ref<NSError>* error) {
  if (object->objectID_->isTemporaryID()) return nullptr;
  const Ref<NSPersistentStore> store = object->objectID_->persistentStore();
  if (!store || !store->persistentStoreCoordinator()) return nullptr;
  return store->loadRow(object->objectID_, error);
}

Ref<NSPersistentStore> NSManagedObjectContext::storeForObject(NSManagedObject* object) const {
  if (Ref<NSPersistentStore> store = object->objectID_->persistentStore()) return store;
  return coordinator_ ? coordinator_->firstStoreForEntity(object->entity_.get()) : nullptr;
}

Ref<NSManagedObject> NSManagedObjectContext::existingObjectWithIDError(const Ref<NSManagedObjectID>& objectID,
                                                                       Ref<NSError>* error) {
  assertQueue();
  if (isIDOfRemovedStore(objectID.get())) {
    if (error) {
      *error = contextError(NSManagedObjectReferentialIntegrityError, QStringLiteral("The object's store was removed."),
                            NSDictionary::of({{Id(QStringLiteral("NSAffectedObjectsErrorKey")), Id(objectID)}}));
    }
    return nullptr;
  }
  Ref<NSManagedObject> object = objectWithID(objectID);
  if (object && object->isFault_) {
    objectgraph::RowRef row = object->row_ ? object->row_ : loadRow(object.get(), nullptr);
    if (!row) {
      if (error) {
        *error = contextError(NSManagedObjectReferentialIntegrityError, QStringLiteral("The object's row is gone."),
                              NSDictionary::of({{Id(QStringLiteral("NSAffectedObjectsErrorKey")), Id(objectID)}}));
      }
      return nullptr;
    }
    object->row_ = row;
    object->fireFault();
  }
  return object;
}

void NSManagedObjectContext::insertNewObject(NSManagedObject* object) {
  assertQueue();
  object->awaitsInsertion_ = false;
  object->objectID_ = objectgraph::ObjectIDFactory::temporaryID(object->entity_, nullptr);
  registerObject(object);
  object->isInserted_ = true;
  object->isFault_ = false;
  const auto& properties = object->entity_->slotProperties();
  object->slots_.assign(properties.size(), Id());
  object->filled_.assign(properties.size(), true);
  for (size_t i = 0; i < properties.size(); ++i) {
    if (auto* a = dynamic_cast<NSAttributeDescription*>(properties[i])) {
      object->slots_[i] = a->defaultValue();
    } else if (auto* r = dynamic_cast<NSRelationshipDescription*>(properties[i]); r && r->isToMany()) {
      object->slots_[i] = Id(NSMutableSet::set());
    }
  }
  pendingInserted_.insert(object);
  ++changeCount_;
  updateHasChanges();
  object->awakeFromInsert();
}

void NSManagedObjectContext::insertObject(const Ref<NSManagedObject>& object) {
  assertQueue();
  if (!object) return;
  if (object->context_ && object->context_ != this) {
    NSException::raise(NSInvalidArgumentException, QStringLiteral("The object belongs to another context."));
  }
  if (object->context_ == this) {
    if (!object->isDeleted_) return;
    // A deleted, unsaved object comes back: awakeFromInsert still sees it deleted, then the
    // deletion is cancelled; its values stay.
    object->awakeFromInsert();
    cancelDeletion(object.get());
    updateHasChanges();
    return;
  }
  insertNewObject(object.get());
}

void NSManagedObjectContext::deleteObject(const Ref<NSManagedObject>& object) {
  assertQueue();
  if (!object || object->isDeleted_) return;
  if (object->context_ != this) {
    NSException::raise(NSInvalidArgumentException, QStringLiteral("The object belongs to another context."));
  }
  if (undoManager_ && undoManager_->isUndoRegistrationEnabled()) deletedValues_[object.get()] = object->snapshotValues();
  object->isDeleted_ = true;
  pendingDeleted_.insert(object.get());
  ++changeCount_;
  updateHasChanges();
}

void NSManagedObjectContext::noteUpdated(NSManagedObject* object) {
  ++changeCount_;
  if (object->isInserted_ || object->isDeleted_) return;
  object->isUpdated_ = true;
  pendingUpdated_.insert(object);
  updateHasChanges();
}

void NSManagedObjectContext::noteOldValue(NSManagedObject* object, const QString& key, const Id& value) {
  if (!undoManager_ || !undoManager_->isUndoRegistrationEnabled() || object->isInserted_) return;
  auto& values = oldValues_[object];
  for (const auto& [k, v] : values) {
    if (k == key) return;
  }
  Id old = value;
  if (Ref<NSSet> set = value.as<NSSet>()) old = Id(NSSet::setWithSet(set));
  values.emplace_back(key, old);
}

void NSManagedObjectContext::updateHasChanges() {
  const bool now = !inserted_.empty() || !updated_.empty() || !deleted_.empty() || !pendingInserted_.empty() ||
                   !pendingUpdated_.empty() || !pendingDeleted_.empty();
  if (now == hasChanges_) return;
  willChangeValueForKey(QStringLiteral("hasChanges"));
  hasChanges_ = now;
  didChangeValueForKey(QStringLiteral("hasChanges"));
}

Ref<NSSet> NSManagedObjectContext::insertedObjects() const {
  std::vector<Id> all;
  for (const auto& o : inserted_.items()) all.emplace_back(o);
  for (const auto& o : pendingInserted_.items()) {
    if (!inserted_.contains(o.get()) && !o->isDeleted_) all.emplace_back(o);
  }
  return NSSet::setWithVector(all);
}

Ref<NSSet> NSManagedObjectContext::updatedObjects() const {
  std::vector<Id> all;
  for (const auto& o : updated_.items()) all.emplace_back(o);
  for (const auto& o : pendingUpdated_.items()) {
    if (!updated_.contains(o.get()) && !o->isDeleted_ && !o->isInserted_) all.emplace_back(o);
  }
  return NSSet::setWithVector(all);
}

Ref<NSSet> NSManagedObjectContext::deletedObjects() const {
  std::vector<Id> all;
  for (const auto& o : deleted_.items()) all.emplace_back(o);
  for (const auto& o : pendingDeleted_.items()) {
    if (!deleted_.contains(o.get())) all.emplace_back(o);
  }
  return NSSet::setWithVector(all);
}

Ref<NSSet> NSManagedObjectContext::registeredObjects() const {
  std::vector<Id> all;
  for (const Ref<NSManagedObject>& o : map_->all()) all.emplace_back(o);
  return NSSet::setWithVector(all);
}

// MARK: Processing

void NSManagedObjectContext::processPendingChanges() {
  // Entered through the queue, so a subclass's queue marks hold while observers run.
  performBlockAndWait([&] { processPendingChangesOnQueue(); });
}

void NSManagedObjectContext::processPendingChangesOnQueue() {
  assertQueue();
  if (pendingInserted_.empty() && pendingUpdated_.empty() && pendingDeleted_.empty() && pendingRefreshed_.empty() &&
      pendingUndeleted_.empty()) {
    return;
  }
  // 1. Deletions: prepareForDeletion, then the delete rules, until nothing new is deleted.
  for (bool found = true; found;) {
    found = false;
    const std::vector<Ref<NSManagedObject>> deleting = pendingDeleted_.items();
    for (const Ref<NSManagedObject>& o : deleting) {
      if (!prepared_.insert(o.get()).second) continue;
      found = true;
      o->prepareForDeletion();
      for (NSPropertyDescription* p : o->entity_->slotProperties()) {
        auto* r = dynamic_cast<NSRelationshipDescription*>(p);
        if (!r) continue;
        const Id value = o->primitiveValueForProperty(r);
        if (r->deleteRule() == NSCascadeDeleteRule) {
          for (const Id& x : r->isToMany() ? NSManagedObject::membersOf(value) : std::vector<Id>{value}) {
            if (Ref<NSManagedObject> d = x.as<NSManagedObject>(); d && !d->isDeleted_) deleteObject(d);
          }
        } else if (r->deleteRule() == NSNullifyDeleteRule && r->inverseRelationship()) {
          // Clearing this side takes the object out of every destination's inverse, with
          // their notifications.
          if (r->isToMany() ? NS::count(value) > 0 : bool(value)) {
            o->setValueForKey(r->isToMany() ? Id(NSSet::set()) : Id(), r->name());
          }
        }
      }
    }
  }
  // 3. (Detached first, so an observer's changes are the next processing's.)
  const std::vector<Ref<NSManagedObject>> inserted = pendingInserted_.items();
  const std::vector<Ref<NSManagedObject>> deleted = pendingDeleted_.items();
  const std::vector<Ref<NSManagedObject>> updated = pendingUpdated_.items();
  const std::vector<Ref<NSManagedObject>> undeleted = pendingUndeleted_.items();
  const std::vector<Id> refreshedNow(pendingRefreshed_.items().begin(), pendingRefreshed_.items().end());
  pendingRefreshed_.clear();
  pendingUndeleted_.clear();
  pendingInserted_.clear();
  pendingDeleted_.clear();
  pendingUpdated_.clear();
  prepared_.clear();
  // 2. Undo registration: one action for this processing.
  if (undoManager_ && undoManager_->isUndoRegistrationEnabled()) registerUndo(inserted, deleted, undeleted);
  oldValues_.clear();
  deletedValues_.clear();

  std::vector<Id> insertedNow, deletedNow, updatedNow;
  for (const Ref<NSManagedObject>& o : inserted) {
    if (o->isDeleted_) continue;
    inserted_.insert(o.get());
    insertedNow.emplace_back(o);
  }
  for (const Ref<NSManagedObject>& o : deleted) {
    inserted_.erase(o.get());
    updated_.erase(o.get());
    if (o->isInserted_) {
      o->isInserted_ = false;  // never saved: it simply leaves the pending insertions
    }
    deleted_.insert(o.get());
    deletedNow.emplace_back(o);
  }
  for (const Ref<NSManagedObject>& o : updated) {
    if (o->isInserted_ || o->isDeleted_) continue;
    updated_.insert(o.get());
    updatedNow.emplace_back(o);
  }
  updateHasChanges();
  Ref<NSMutableDictionary> info = NSMutableDictionary::dictionary();
  if (!insertedNow.empty()) info->setObjectForKey(Id(NSSet::setWithVector(insertedNow)), Id(QString(NSInsertedObjectsKey)));
  if (!updatedNow.empty()) info->setObjectForKey(Id(NSSet::setWithVector(updatedNow)), Id(QString(NSUpdatedObjectsKey)));
  if (!deletedNow.empty()) info->setObjectForKey(Id(NSSet::setWithVector(deletedNow)), Id(QString(NSDeletedObjectsKey)));
  if (!refreshedNow.empty()) {
    info->setObjectForKey(Id(NSSet::setWithVector(refreshedNow)), Id(QString(NSRefreshedObjectsKey)));
  }
  if (info->count() == 0) return;
  NSNotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
      NSManagedObjectContextObjectsDidChangeNotification, Id(this), info->copy().as<NSDictionary>());
}

// MARK: Saving

bool NSManagedObjectContext::validateChanges(Ref<NSError>* error) {
  std::vector<Ref<NSError>> errors;
  auto collect = [&](const Ref<NSError>& e) {
    if (!e) return;
    if (e->code() == NSValidationMultipleErrorsError) {
      for (const Id& x : NS::enumerable(e->userInfo()->objectForKey(QString(NSDetailedErrorsKey)))) {
        errors.push_back(x.as<NSError>());
      }
    } else {
      errors.push_back(e);
    }
  };
  const std::vector<Ref<NSManagedObject>> inserted = inserted_.items(), updated = updated_.items(),
                                          deleted = deleted_.items();
  for (const auto& o : inserted) {
    Ref<NSError> e;
    if (!o->validateForInsert(&e)) collect(e);
  }
  for (const auto& o : updated) {
    Ref<NSError> e;
    if (!o->validateForUpdate(&e)) collect(e);
  }
  for (const auto& o : deleted) {
    if (o->objectID_->isTemporaryID()) continue;
    Ref<NSError> e;
    if (!o->validateForDelete(&e)) collect(e);
  }
  if (errors.empty()) return true;
  if (error) {
    if (errors.size() == 1) {
      *error = errors.front();
    } else {
      std::vector<Id> all(errors.begin(), errors.end());
      *error = NSError::errorWithDomainCodeUserInfo(
          NSCocoaErrorDomain, NSValidationMultipleErrorsError,
          NSDictionary::of({{Id(QString(NSDetailedErrorsKey)), Id(NSArray::arrayWithVector(std::move(all)))}}));
    }
  }
  return false;
}

bool NSManagedObjectContext::saveError(Ref<NSError>* error) {
  bool ok = true;
  bool again = false;  // the merge policy took conflicting rows: the save runs once more
  const auto attempt = [&] {
    // 1. Processing; nothing changed: nothing to write.
    processPendingChanges();
    if (inserted_.empty() && updated_.empty() && deleted_.empty()) return;
    // 2. willSave rounds until they change nothing more.
    for (int round = 0;; ++round) {
      if (round == 8) {
        NSException::raise(NSInternalInconsistencyException,
                           QStringLiteral("willSave kept changing objects through 8 rounds."));
      }
      const uint64_t before = changeCount_;
      std::vector<Ref<NSManagedObject>> changed = inserted_.items();
      for (const auto& o : updated_.items()) changed.push_back(o);
      for (const auto& o : deleted_.items()) changed.push_back(o);
      for (const auto& o : changed) o->willSave();
      processPendingChanges();
      if (changeCount_ == before) break;
    }
    // 3. Validation (it may store replaced values: process once more without validating).
    if (!validateChanges(error)) {
      ok = false;
      return;
    }
    processPendingChanges();
    // 4. Grouping by store, and the cross-store check.
    std::map<NSPersistentStore*, objectgraph::SaveChanges> changes;
    std::vector<Ref<NSPersistentStore>> order = coordinator_ ? coordinator_->persistentStoreList()
                                                             : std::vector<Ref<NSPersistentStore>>();
    std::unordered_map<NSManagedObject*, Ref<NSPersistentStore>> stores;
    const std::vector<Ref<NSManagedObject>> inserted = inserted_.items(), updated = updated_.items(),
                                            deleted = deleted_.items();
    for (const auto* group : {&inserted, &updated}) {
      for (const auto& o : *group) {
        Ref<NSPersistentStore> store = storeForObject(o.get());
        if (!store || !store->persistentStoreCoordinator()) {
          if (error) *error = contextError(NSPersistentStoreSaveError, QStringLiteral("No store holds the object."));
          ok = false;
          return;
        }
        stores[o.get()] = store;
      }
    }
    // A saved object's to-many that was never read and never changed is as committed: it is
    // neither checked nor read (reading it would cost a store query per object and relationship).
    for (const auto* group : {&inserted, &updated}) {
      for (const auto& o : *group) {
        for (NSPropertyDescription* p : o->entity_->slotProperties()) {
          auto* r = dynamic_cast<NSRelationshipDescription*>(p);
          if (!r || r->isTransient() || o->isUntouchedToMany(r)) continue;
          const Id value = o->primitiveValueForProperty(r);
          for (const Id& x : r->isToMany() ? NSManagedObject::membersOf(value) : std::vector<Id>{value}) {
            Ref<NSManagedObject> d = x.as<NSManagedObject>();
            if (!d || d->isDeleted_) continue;
            if (storeForObject(d.get()) != stores[o.get()]) {
              if (error) {
                *error = contextError(NSManagedObjectExternalRelationshipError,
                                      QStringLiteral("The relationship \"%1\" crosses stores.").arg(r->name()));
              }
              ok = false;
              return;
            }
          }
        }
      }
    }
    // Keys for the inserted objects of one store, by root entity (again when another writer of
    // the file drew some of them first).
    std::unordered_map<NSManagedObject*, Ref<NSManagedObjectID>> newIDs;
    auto obtainKeys = [&](NSPersistentStore* store) {
      std::map<NSEntityDescription*, std::vector<NSManagedObject*>> byRoot;
      for (const auto& o : inserted) {
        if (stores[o.get()].get() == store && o->objectID_->isTemporaryID())
          byRoot[o->entity_->rootEntity()].push_back(o.get());
      }
      for (auto& [root, objects] : byRoot) {
        std::vector<int64_t> keys;
        Ref<NSError> underlying;
        if (!store->obtainKeys(root, objects.size(), keys, &underlying) || keys.size() != objects.size()) {
          if (error) {
            *error = contextError(NSPersistentStoreSaveError, QStringLiteral("No keys for new objects."),
                                  underlying ? NSDictionary::of({{Id(QString(NSUnderlyingErrorKey)), Id(underlying)}}) : nullptr);
          }
          return false;
        }
        for (size_t k = 0; k < objects.size(); ++k) {
          newIDs[objects[k]] = objectgraph::ObjectIDFactory::permanentID(objects[k]->entity_, Id(stores[objects[k]]),
                                                                         store->identifier(), keys[k]);
        }
      }
      return true;
    };
    auto idOf = [&](NSManagedObject* o) {
      auto it = newIDs.find(o);
      return it != newIDs.end() ? it->second : o->objectID_;
    };
    auto rowOf = [&](NSManagedObject* o, const Ref<NSManagedObjectID>& id) {
      auto row = std::make_shared<objectgraph::StoreRow>();
      row->entity = o->entity_.get();
      row->key = id->key();
      row->version = o->row_ ? o->row_->version + 1 : 1;
      for (NSPropertyDescription* p : o->entity_->slotProperties()) {
        Id stored;
        auto* r = dynamic_cast<NSRelationshipDescription*>(p);
        if (r && !r->isTransient() && o->isUntouchedToMany(r)) {
          stored = o->row_->values[size_t(r->slotIndex())];
        } else if (!p->isTransient()) {
          const Id value = o->primitiveValueForProperty(p);
          if (!r) {
            stored = value;
          } else if (!r->isToMany()) {
            if (Ref<NSManagedObject> d = value.as<NSManagedObject>()) stored = Id(idOf(d.get()));
          } else {
            std::vector<Id> ids;
            for (const Id& x : NSManagedObject::membersOf(value)) ids.emplace_back(idOf(x.as<NSManagedObject>().get()));
            stored = Id(NSSet::setWithVector(ids));
          }
        }
        row->values.push_back(stored);
      }
      return objectgraph::RowRef(std::move(row));
    };
    for (const auto& o : inserted) changes[stores[o.get()].get()];
    for (const auto& o : updated) changes[stores[o.get()].get()];
    for (const auto& o : deleted) {
      if (o->objectID_->isTemporaryID()) continue;
      Ref<NSPersistentStore> store = o->objectID_->persistentStore();
      if (!store) continue;
      if (!store->persistentStoreCoordinator()) {  // removed: the deletion would be lost
        if (error) *error = contextError(NSPersistentStoreSaveError, QStringLiteral("The object's store was removed."));
        ok = false;
        return;
      }
      objectgraph::SaveChanges& c = changes[store.get()];
      c.deleted.push_back(o->objectID_);
      c.deletedVersions.push_back(o->row_ ? o->row_->version : 0);
    }
    // 5./6. One transaction per store, in the order added. Rows reach no other store's objects
    // (checked above), so a store's keys and rows are made just before it saves.
    std::unordered_map<NSManagedObject*, objectgraph::RowRef> rows;
    std::vector<Id> committed;
    for (const Ref<NSPersistentStore>& store : order) {
      auto it = changes.find(store.get());
      if (it == changes.end()) continue;
      // Each round of key drawing another writer overtakes means that writer committed: a
      // bound only against a store that keeps answering so.
      constexpr int kKeyRounds = 100;
      for (int round = 1;; ++round) {
        objectgraph::SaveChanges& c = it->second;
        c.inserted.clear();
        c.updated.clear();
        c.updatedFrom.clear();
        if (!obtainKeys(store.get())) {
          ok = false;
          return;
        }
        for (const auto& o : inserted) {
          if (stores[o.get()] != store) continue;
          rows[o.get()] = rowOf(o.get(), idOf(o.get()));
          c.inserted.push_back(rows[o.get()]);
        }
        for (const auto& o : updated) {
          if (stores[o.get()] != store) continue;
          rows[o.get()] = rowOf(o.get(), o->objectID_);
          c.updated.push_back(rows[o.get()]);
          c.updatedFrom.push_back(o->row_);
        }
        Ref<NSError> underlying;
        objectgraph::SaveFailure failure;
        if (store->saveChanges(c, &failure, &underlying)) break;
        if (failure.keysTaken && round < kKeyRounds) continue;
        // Rows changed by another writer since they were read: the merge policy decides.
        if (!failure.conflicts.empty()) {
          ok = false;
          again = resolveSaveConflicts(failure.conflicts, store, committed, underlying, error);
          return;
        }
        if (error) {
          Ref<NSMutableDictionary> info = NSMutableDictionary::dictionary();
          if (underlying) info->setObjectForKey(Id(underlying), Id(QString(NSUnderlyingErrorKey)));
          info->setObjectForKey(Id(NSArray::arrayWithVector(committed)), Id(QString(NSAffectedStoresErrorKey)));
          *error = contextError(NSPersistentStoreSaveError, QStringLiteral("A store failed to save."),
                                info->copy().as<NSDictionary>());
        }
        ok = false;
        return;
      }
      committed.emplace_back(store);
    }
    // 7. IDs become permanent, rows committed, deleted objects leave, then didSave.
    for (const auto& o : inserted) {
      auto it = newIDs.find(o.get());
      if (it != newIDs.end()) {
        map_->remove(Id(o->objectID_), o.get());
        o->objectID_ = it->second;
        map_->insert(Id(o->objectID_), o.get());
      }
      o->row_ = rows[o.get()];
      o->isInserted_ = false;
    }
    for (const auto& o : updated) {
      o->row_ = rows[o.get()];
      o->isUpdated_ = false;
    }
    for (const auto& o : deleted) {
      forgetObject(o.get());
      o->isDeleted_ = false;
    }
    inserted_.clear();
    updated_.clear();
    deleted_.clear();
    updateHasChanges();
    for (const auto* group : {&inserted, &updated, &deleted}) {
      for (const auto& o : *group) o->didSave();
    }
    std::vector<Id> ins(inserted.begin(), inserted.end()), upd(updated.begin(), updated.end()),
        del(deleted.begin(), deleted.end());
    NSNotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        NSManagedObjectContextDidSaveNotification, Id(this),
        NSDictionary::of({{Id(QString(NSInsertedObjectsKey)), Id(NSSet::setWithVector(ins))},
                          {Id(QString(NSUpdatedObjectsKey)), Id(NSSet::setWithVector(upd))},
                          {Id(QString(NSDeletedObjectsKey)), Id(NSSet::setWithVector(del))}}));
  };
  performBlockAndWait([&] {
    // Under the trump policy each round follows a commit of another writer's, so rounds end
    // once no other writer comes between reading the rows and writing them. Only this class's
    // steps run again: a subclass's work around save already ran for this call.
    do {
      ok = true;
      again = false;
      attempt();
    } while (again);
  });
  return ok;
}

void NSManagedObjectContext::forgetObject(NSManagedObject* object) {
  map_->remove(Id(object->objectID_), object);
  object->context_ = nullptr;
}

// MARK: Rollback, reset, refresh

void NSManagedObjectContext::rollback() {
  assertQueue();
  std::vector<Ref<NSManagedObject>> leaving, reverting;
  for (const auto* set : {&inserted_, &pendingInserted_}) {
    for (const auto& o : set->items()) leaving.push_back(o);
  }
  for (const auto* set : {&updated_, &pendingUpdated_, &deleted_, &pendingDeleted_}) {
    for (const auto& o : set->items()) {
      // A deleted object that never reached a store (inserted, or back from a saved deletion)
      // leaves with the other insertions.
      if (o->isFault_ || o->row_) {
        reverting.push_back(o);
      } else if (o->isDeleted_) {
        leaving.push_back(o);
      }
    }
  }
  inserted_.clear();
  updated_.clear();
  deleted_.clear();
  pendingInserted_.clear();
  pendingUpdated_.clear();
  pendingDeleted_.clear();
  pendingUndeleted_.clear();
  prepared_.clear();
  oldValues_.clear();
  deletedValues_.clear();
  for (const auto& o : leaving) {
    forgetObject(o.get());
    o->isInserted_ = false;
    o->isDeleted_ = false;
  }
  std::unordered_set<NSManagedObject*> done;
  for (const auto& o : reverting) {
    if (!done.insert(o.get()).second) continue;
    o->isUpdated_ = false;
    o->isDeleted_ = false;
    // Slots are read again from the committed row.
    std::vector<Id> dropped = std::move(o->slots_);
    o->slots_.assign(o->entity_->slotProperties().size(), Id());
    o->filled_.assign(o->slots_.size(), false);
    o->pendingToMany_.reset();
  }
  if (undoManager_) undoManager_->removeAllActions();
  updateHasChanges();
  for (const auto& o : reverting) {
    if (done.erase(o.get())) o->awakeFromSnapshotEvents(NSSnapshotEventRollback);
  }
}

std::vector<Ref<NSManagedObject>> NSManagedObjectContext::takeRegisteredObjects() {
  return map_ ? map_->takeAll() : std::vector<Ref<NSManagedObject>>();
}

void NSManagedObjectContext::reset() {
  assertQueue();
  std::vector<Ref<NSManagedObject>> objects = takeRegisteredObjects();
  std::vector<Id> ids;
  for (const auto& o : objects) {
    ids.emplace_back(o->objectID_);
    o->turnIntoFault();
    o->isInserted_ = o->isDeleted_ = false;
  }
  inserted_.clear();
  updated_.clear();
  deleted_.clear();
  pendingInserted_.clear();
  pendingUpdated_.clear();
  pendingDeleted_.clear();
  pendingRefreshed_.clear();
  pendingUndeleted_.clear();
  prepared_.clear();
  oldValues_.clear();
  deletedValues_.clear();
  if (undoManager_) undoManager_->removeAllActions();
  updateHasChanges();
  objects.clear();
  NSNotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
      NSManagedObjectContextObjectsDidChangeNotification, Id(this),
      NSDictionary::of({{Id(QString(NSInvalidatedAllObjectsKey)), Id(NSArray::arrayWithVector(ids))}}));
}

void NSManagedObjectContext::refreshObjectMergeChanges(const Ref<NSManagedObject>& object, bool mergeChanges) {
  assertQueue();
  if (!object || object->context_ != this || object->isInserted_ || object->isDeleted_) return;
  if (!mergeChanges) {
    // A fault too may hold a fetched row, prefetched relationships and inverse changes kept
    // for its to-manys: they go as well, without the hooks (it already is a fault).
    const bool wasFault = object->isFault_;
    if (!wasFault) object->willTurnIntoFault();
    updated_.erase(object.get());
    pendingUpdated_.erase(object.get());
    oldValues_.erase(object.get());
    object->turnIntoFault();
    updateHasChanges();
    if (!wasFault) object->didTurnIntoFault();
    return;
  }
  if (object->isFault_) return;
  objectgraph::RowRef row = loadRow(object.get(), nullptr);
  if (!row) return;
  pendingRefreshed_.insert(object.get());
  adoptRowUnderChanges(object.get(), row, NSSnapshotEventRefresh);
}

// MARK: IDs and stores

bool NSManagedObjectContext::obtainPermanentIDsForObjectsError(const Ref<NSArray>& objects, Ref<NSError>* error) {
  assertQueue();
  for (const Id& x : NS::enumerable(objects)) {
    Ref<NSManagedObject> o = x.as<NSManagedObject>();
    if (!o || !o->objectID_->isTemporaryID()) continue;
    Ref<NSPersistentStore> store = storeForObject(o.get());
    std::vector<int64_t> keys;
    if (!store || !store->obtainKeys(o->entity_->rootEntity(), 1, keys, error) || keys.empty()) {
      if (error && !*error) *error = contextError(NSPersistentStoreOperationError, QStringLiteral("No store for the object."));
      return false;
    }
    map_->remove(Id(o->objectID_), o.get());
    o->objectID_ = objectgraph::ObjectIDFactory::permanentID(o->entity_, Id(store), store->identifier(), keys.front());
    map_->insert(Id(o->objectID_), o.get());
  }
  return true;
}

void NSManagedObjectContext::assignObjectToPersistentStore(const Ref<NSManagedObject>& object,
                                                           const Ref<NSPersistentStore>& store) {
  assertQueue();
  if (!object || !object->objectID_->isTemporaryID()) {
    NSException::raise(NSInvalidArgumentException, QStringLiteral("Only newly inserted objects can be assigned."));
  }
  if (!store || !coordinator_ || store->persistentStoreCoordinator() != coordinator_) {
    NSException::raise(NSInvalidArgumentException, QStringLiteral("The store is not one of the context's coordinator's stores."));
  }
  map_->remove(Id(object->objectID_), object.get());
  object->objectID_ = objectgraph::ObjectIDFactory::temporaryIDAssignedToStore(object->objectID_, Id(store));
  map_->insert(Id(object->objectID_), object.get());
}

// MARK: NSEntityDescription class-level operations

Ref<NSEntityDescription> NSEntityDescription::entityForNameInManagedObjectContext(
    const QString& name, const Ref<NSManagedObjectContext>& context) {
  if (!context || !context->persistentStoreCoordinator()) return nullptr;
  return context->persistentStoreCoordinator()->managedObjectModel()->entityNamed(name);
}

Ref<NSManagedObject> NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(
    const QString& name, const Ref<NSManagedObjectContext>& context) {
  const Ref<NSEntityDescription> entity = entityForNameInManagedObjectContext(name, context);
  if (!entity) {
    NSException::raise(NSInternalInconsistencyException, QStringLiteral("No entity named \"%1\".").arg(name));
  }
  const Id args[2] = {Id(entity), Id(context)};
  return classForEntity(entity.get())
      ->createInstance(HB_SEL("initWithEntity:insertIntoManagedObjectContext:"), args)
      .as<NSManagedObject>();
}
