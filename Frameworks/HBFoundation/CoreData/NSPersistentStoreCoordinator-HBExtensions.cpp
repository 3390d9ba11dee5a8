// NSPersistentStoreCoordinator(HBExtensions): stores by platform or custom identifier, and
// waiting on the coordinator with an error handed back.
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"

#include "HBFoundation/CoreData/HBPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"

Ref<NSPersistentStore> NSPersistentStoreCoordinator::persistentStoreWithIdentifierIncludeAssociatedCoordinators(
    const QString& identifier, bool includeAssociatedCoordinators) {
  if (identifier.isEmpty()) return nullptr;
  for (const Ref<NSPersistentStore>& store : persistentStoreList()) {
    if (store->identifier() == identifier || store->customIdentifier() == identifier) return store;
  }
  if (!includeAssociatedCoordinators) return nullptr;
  auto* hbCoordinator = dynamic_cast<HBPersistentStoreCoordinator*>(this);
  if (!hbCoordinator) return nullptr;
  const Ref<NSArray> associated = hbCoordinator->associatedPersistentStoreCoordinators();
  for (const Id& other : NS::enumerable(associated)) {
    const Ref<NSPersistentStoreCoordinator> coordinator = other.as<NSPersistentStoreCoordinator>();
    if (!coordinator || coordinator.get() == this) continue;
    if (Ref<NSPersistentStore> store = coordinator->persistentStoreWithIdentifierIncludeAssociatedCoordinators(identifier, false)) {
      return store;
    }
  }
  return nullptr;
}

void NSPersistentStoreCoordinator::performAndWaitPreservingErrorBlock(Ref<NSError>* error,
                                                                      HB::FunctionRef<void(Ref<NSError>*)> block) {
  Ref<NSError> local;
  performBlockAndWait([&] { block(error ? &local : nullptr); });
  if (error) *error = local;
}
