// HBPersistentStoreCoordinatorDelegate: what a store coordinator tells its delegate.
#pragma once

#include "HBFoundation/Platform/Runtime/NSProtocol.h"
#include "HBFoundation/Platform/Runtime/Ref.h"

class HBPersistentStoreCoordinator;
class NSPersistentStore;

class HBPersistentStoreCoordinatorDelegate {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~HBPersistentStoreCoordinatorDelegate() = default;
  // The store's file moved and the store now names it at its new place. Called on the thread
  // that checked the movement, outside the coordinator's queue.
  virtual void persistentStoreCoordinatorStoreDidMove(const Ref<HBPersistentStoreCoordinator>& coordinator,
                                                      const Ref<NSPersistentStore>& store) = 0;
};
