// NSManagedObjectContext (merging): save conflicts under the two merge policies, and objects
// taking a newer committed row under their unsaved changes (refresh, refetch, merge).
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectContext.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSMutableDictionary.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSMergeConflict.h"
#include "HBFoundation/Platform/ObjectGraph/NSMergePolicy.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSPropertyDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"

namespace {

// Unknown values (nil, a policy of another kind) act as the error policy, the default.
NSMergePolicyType mergeTypeOf(const Id& policy) {
  const Ref<NSMergePolicy> p = policy.as<NSMergePolicy>();
  return p ? p->mergeType() : NSErrorMergePolicyType;
}

// The stored attributes and to-ones: what a row's version covers (see NSMergeConflict).
bool isVersionedValue(const NSPropertyDescription* property) {
  const auto* r = dynamic_cast<const NSRelationshipDescription*>(property);
  return !property->isTransient() && !(r && r->isToMany());
}

}  // namespace

Ref<NSDictionary> NSManagedObjectContext::snapshotOfRow(const objectgraph::RowRef& row) {
  if (!row) return nullptr;
  Ref<NSMutableDictionary> values = NSMutableDictionary::dictionary();
  for (NSPropertyDescription* p : row->entity->slotProperties()) {
    if (!isVersionedValue(p)) continue;
    const size_t i = size_t(p->slotIndex());
    Id value = i < row->values.size() ? row->values[i] : Id();
    if (value && dynamic_cast<const NSRelationshipDescription*>(p)) {
      value = Id(objectWithID(value.as<NSManagedObjectID>()));
    }
    values->setObjectForKey(value ? value : Id(NSNull::null()), Id(p->name()));
  }
  return values->copy().as<NSDictionary>();
}

bool NSManagedObjectContext::resolveSaveConflicts(const std::vector<objectgraph::StoreConflict>& conflicts,
                                                  const Ref<NSPersistentStore>& store,
                                                  const std::vector<Id>& committedStores,
                                                  const Ref<NSError>& underlying, Ref<NSError>* error) {
  // The conflicting objects are changed ones, so the change sets keep them registered.
  std::vector<std::pair<Ref<NSManagedObject>, const objectgraph::StoreConflict*>> found;
  bool mergeable = mergeTypeOf(mergePolicy_) == NSMergeByPropertyObjectTrumpMergePolicyType && committedStores.empty();
  for (const objectgraph::StoreConflict& c : conflicts) {
    const Ref<NSManagedObjectID> id = objectgraph::ObjectIDFactory::permanentID(
        Ref<NSEntityDescription>(c.entity), Id(store), store->identifier(), c.key);
    Ref<NSManagedObject> object = map_->lookup(Id(id));
    // An update of a row deleted elsewhere cannot be merged: there is no row left to update.
    if (!object || (!c.persisted && !object->isDeleted_)) mergeable = false;
    found.emplace_back(std::move(object), &c);
  }
  if (mergeable) {
    // The saving side's changes win: every object builds on the persisted row, then the save
    // runs again (a store committed before would be written twice, so only when none did).
    for (const auto& [object, c] : found) {
      if (object->isDeleted_) {
        object->row_ = c->persisted;  // the deletion wins; only the version it checks moves
      } else {
        adoptRowUnderChanges(object.get(), c->persisted, NSSnapshotEventMergePolicy);
      }
    }
    return true;
  }
  if (!error) return false;
  std::vector<Id> list;
  for (const auto& [object, c] : found) {
    if (!object) continue;
    list.emplace_back(
        NSMergeConflict::alloc()->initWithSourceNewVersionOldVersionCachedSnapshotPersistedSnapshot(
            object, c->persisted ? uint64_t(c->persisted->version) : 0, uint64_t(c->expectedVersion),
            snapshotOfRow(object->row_), snapshotOfRow(c->persisted)));
  }
  Ref<NSMutableDictionary> info = NSMutableDictionary::dictionary();
  info->setObjectForKey(Id(QStringLiteral("Objects changed in the store since they were read.")),
                        Id(QStringLiteral("NSDebugDescription")));
  info->setObjectForKey(Id(NSArray::arrayWithVector(std::move(list))),
                        Id(QString(NSMergeConflictListErrorKey)));
  info->setObjectForKey(Id(NSArray::arrayWithVector(committedStores)), Id(QString(NSAffectedStoresErrorKey)));
  if (underlying) info->setObjectForKey(Id(underlying), Id(QString(NSUnderlyingErrorKey)));
  *error = NSError::errorWithDomainCodeUserInfo(NSCocoaErrorDomain, NSManagedObjectMergeError,
                                                info->copy().as<NSDictionary>());
  return false;
}

void NSManagedObjectContext::adoptRowUnderChanges(NSManagedObject* object, const objectgraph::RowRef& row,
                                                  NSSnapshotEventType events) {
  Ref<NSManagedObject> keep(object);                          // observers may let go of it
  const Ref<NSDictionary> changed = object->changedValues();  // against the row read before
  const objectgraph::RowRef old = object->row_;
  const Ref<NSPersistentStore> store = object->objectID_->persistentStore();
  // Properties left unchanged here hold the old committed values: those whose stored value
  // moved are told to observers.
  std::vector<NSPropertyDescription*> taken, differing;
  for (NSPropertyDescription* p : object->entity_->slotProperties()) {
    if (p->isTransient() || changed->objectForKey(p->name())) continue;
    taken.push_back(p);
    const size_t i = size_t(p->slotIndex());
    const auto* r = dynamic_cast<const NSRelationshipDescription*>(p);
    bool differs;
    if (r && r->isToMany()) {
      // Only a read set has a value someone may hold; compare its members' IDs.
      differs = false;
      if (object->filled_[i] && store) {
        const Ref<NSSet> now = store->relationshipIDs(*row, r, nullptr);
        const Ref<NSSet> members = object->slots_[i].as<NSSet>();
        differs = NS::count(members) != NS::count(now);
        for (const Id& x : NS::enumerable(members)) {
          if (differs) break;
          differs = !now->containsObject(Id(x.as<NSManagedObject>()->objectID_));
        }
      }
    } else {
      differs = !old || i >= old->values.size() || !NS::isEqual(old->values[i], row->values[i]);
    }
    if (differs) differing.push_back(p);
  }
  // Plain notifications: taking committed values is no change of this context's (no undo
  // entry, no update mark, no inverse maintenance).
  for (NSPropertyDescription* p : differing) object->NSObject::willChangeValueForKey(p->name());
  object->row_ = row;
  for (NSPropertyDescription* p : taken) {
    const size_t i = size_t(p->slotIndex());
    object->slots_[i] = Id();  // read again from the new row (a prefetched ID set goes too)
    object->filled_[i] = false;
  }
  for (auto it = differing.rbegin(); it != differing.rend(); ++it)
    object->NSObject::didChangeValueForKey((*it)->name());
  object->awakeFromSnapshotEvents(events);
}

void NSManagedObjectContext::takeFetchedRow(NSManagedObject* object, const objectgraph::RowRef& row,
                                            bool refresh) {
  if (object->isInserted_) return;
  if (object->isFault_) {
    if (object->row_ == row) return;
    // A fault has no values to keep: a missing row is filled (batch faulting) and a refetch
    // replaces an older one, with what was prefetched from it.
    if (object->row_ && !refresh) return;
    if (object->row_) {
      object->slots_.assign(object->entity_->slotProperties().size(), Id());
      object->filled_.assign(object->slots_.size(), false);
    }
    object->row_ = row;
    return;
  }
  if (!refresh) return;
  pendingRefreshed_.insert(object);
  adoptRowUnderChanges(object, row, NSSnapshotEventRefresh);
}
