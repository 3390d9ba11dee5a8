// NSManagedObjectContext(Undo): the one undo action of each processing, and deleted objects
// coming back under their own IDs, before or after the deletion was saved.
#include "HBFoundation/Platform/Foundation/NSUndoManager.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectContext.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSPropertyDescription.h"

#include <unordered_set>

void NSManagedObjectContext::registerUndo(const std::vector<Ref<NSManagedObject>>& inserted,
                                          const std::vector<Ref<NSManagedObject>>& deleted,
                                          const std::vector<Ref<NSManagedObject>>& undeleted) {
  // Inserted or back from deletion in this processing: the undo deletes them (again).
  std::vector<Ref<NSManagedObject>> undoInserts;
  std::unordered_set<NSManagedObject*> arrived;
  for (const auto* group : {&inserted, &undeleted}) {
    for (const auto& o : *group) {
      if (arrived.insert(o.get()).second && !o->isDeleted_) undoInserts.push_back(o);
    }
  }
  // Deleted in this processing: the undo brings them back with their values. An object that
  // arrived and left within this processing is as it was before it.
  std::vector<std::pair<Ref<NSManagedObject>, std::vector<Id>>> undoDeletes;
  for (const auto& o : deleted) {
    if (arrived.count(o.get())) continue;
    auto it = deletedValues_.find(o.get());
    undoDeletes.emplace_back(o, it == deletedValues_.end() ? std::vector<Id>() : it->second);
  }
  std::vector<std::pair<Ref<NSManagedObject>, std::vector<std::pair<QString, Id>>>> undoUpdates;
  for (auto& [object, values] : oldValues_) {
    if (object->isInserted_ && !object->isDeleted_) continue;
    undoUpdates.emplace_back(Ref<NSManagedObject>(object), values);
  }
  if (undoInserts.empty() && undoDeletes.empty() && undoUpdates.empty()) return;
  undoManager_->registerUndoWithTargetHandler(
      Id(this), [undoInserts, undoDeletes, undoUpdates](Id target) {
        Ref<NSManagedObjectContext> context = target.as<NSManagedObjectContext>();
        for (const auto& [o, values] : undoDeletes) {
          if (!context->undeleteObject(o.get(), values)) continue;
          o->awakeFromSnapshotEvents(NSSnapshotEventUndoDeletion);
        }
        for (const auto& [o, values] : undoUpdates) {
          if (o->context_ != context.get()) continue;
          for (auto it = values.rbegin(); it != values.rend(); ++it) o->setValueForKey(it->second, it->first);
          o->awakeFromSnapshotEvents(NSSnapshotEventUndoUpdate);
        }
        for (const auto& o : undoInserts) {
          if (o->context_ != context.get()) continue;
          context->deleteObject(o);
          o->awakeFromSnapshotEvents(NSSnapshotEventUndoInsertion);
        }
        // The reverse is registered in the group being undone (redo).
        context->processPendingChanges();
      });
}

bool NSManagedObjectContext::undeleteObject(NSManagedObject* object, const std::vector<Id>& values) {
  if (object->context_ == this) {
    if (!object->isDeleted_) return false;
    cancelDeletion(object);
  } else if (!object->context_ && object->map_ == map_) {
    // Its deletion was saved: the save let it go, and only the undo stack still holds it (a
    // rollback or reset clears that stack). It comes back as an insertion under its own ID,
    // so the next save writes its row again with the same key.
    if (object->isFault_ && !object->row_) return false;  // nothing left to bring back
    registerObject(object);
    // Every value is read while the old row is at hand; then the object is a new one.
    for (NSPropertyDescription* p : object->entity_->slotProperties()) object->primitiveValueForProperty(p);
    object->row_ = nullptr;
    object->isDeleted_ = false;
    object->isUpdated_ = false;
    object->isInserted_ = true;
    pendingInserted_.insert(object);
    pendingUndeleted_.insert(object);
    ++changeCount_;
  } else {
    return false;
  }
  if (!values.empty()) object->restoreValues(values);
  updateHasChanges();
  return true;
}

void NSManagedObjectContext::cancelDeletion(NSManagedObject* object) {
  object->isDeleted_ = false;
  // A processed deletion was registered for undo: its cancellation is registered in turn.
  if (deleted_.erase(object)) pendingUndeleted_.insert(object);
  pendingDeleted_.erase(object);
  prepared_.erase(object);
  deletedValues_.erase(object);
  // Whether its row is in a store: a saved or fetched object holds its row once it is not a
  // fault; an inserted one (temporary or permanent ID) has none.
  const bool stored = object->isFault_ || object->row_;
  if (object->isInserted_ || !stored) {
    object->isInserted_ = true;
    pendingInserted_.insert(object);
  } else {
    // Its changes before the deletion are still unsaved: it is updated again.
    noteUpdated(object);
  }
  ++changeCount_;
}
