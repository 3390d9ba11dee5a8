// HBManagedObjectContext(ChangeGroups): change groups, pending actions and delayed flushing.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

// stub: replaced by its owner (ctx)
void HBManagedObjectContext::openChangeGroup() {}
void HBManagedObjectContext::closeChangeGroup() {}
bool HBManagedObjectContext::isInChangeGroup() const { return false; }
void HBManagedObjectContext::ensureOpenChangeGroup() {}
void HBManagedObjectContext::performPendingActionsAtMoment(HBPerformMoment) {}
void HBManagedObjectContext::delayedPerformWithMomentRestrictionBlock(int32_t, std::function<void()>) {}
void HBManagedObjectContext::didAddDelayedActionWithRestriction(int32_t) {}
void HBManagedObjectContext::requestDelayedFlushingForDependency(HBDerivedPropertyDependency*) {}
