// HBManagedObjectContext: stubs of operations owned by other branches, removed at merge.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

// stub: the context's delayed flushing waits for HBDerivedPropertyDependency (derived)
void HBManagedObjectContext::requestDelayedFlushingForDependency(HBDerivedPropertyDependency*) {}
void HBManagedObjectContext::performDelayedFlushing() {}
