// NSManagedObjectContext(HBExtensions): what the managed object layer asks of every context.
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectContext.h"

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSUndoManager.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"

// A plain platform context is one made for a migration.
bool NSManagedObjectContext::isMigrating() const { return true; }

bool NSManagedObjectContext::isResetting() const { return false; }

void NSManagedObjectContext::deleteObjects(const Id& objects) {
  for (const Id& object : NS::enumerable(objects)) deleteObject(object.as<NSManagedObject>());
}

bool NSManagedObjectContext::hasUpdatesInPersistentProperties() const {
  const Ref<NSSet> updated = updatedObjects();
  for (const Id& object : NS::enumerable(Id(updated))) {
    if (object.as<NSManagedObject>()->hasChangesInPersistentProperties()) return true;
  }
  return false;
}

void NSManagedObjectContext::disableUndoRegistration() {
  processPendingChanges();
  if (undoManager_) undoManager_->disableUndoRegistration();
}

void NSManagedObjectContext::enableUndoRegistration() {
  processPendingChanges();
  if (undoManager_) undoManager_->enableUndoRegistration();
}

bool NSManagedObjectContext::hb_validateChangesForSave(Ref<NSError>* error) {
  // Copies: validation may change the sets.
  for (const Id& object : NS::enumerable(Id(insertedObjects()))) {
    if (!object.as<NSManagedObject>()->validateForInsert(error)) return false;
  }
  for (const Id& object : NS::enumerable(Id(updatedObjects()))) {
    if (!object.as<NSManagedObject>()->validateForUpdate(error)) return false;
  }
  for (const Id& object : NS::enumerable(Id(deletedObjects()))) {
    if (!object.as<NSManagedObject>()->validateForDelete(error)) return false;
  }
  return true;
}

void NSManagedObjectContext::withStalenessIntervalPerformBlock(double stalenessInterval, std::function<void()> block) {
  performBlock([self = Ref<NSManagedObjectContext>(this), stalenessInterval, block = std::move(block)] {
    const double remembered = self->stalenessInterval();
    self->setStalenessInterval(stalenessInterval);
    HB::ScopeExit restore([&] { self->setStalenessInterval(remembered); });
    block();
  });
}
