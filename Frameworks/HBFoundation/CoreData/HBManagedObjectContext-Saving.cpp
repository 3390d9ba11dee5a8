// HBManagedObjectContext(Saving): saving, validation, process activities and asynchronous tasks.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

// stub: replaced by its owner (ctx)
bool HBManagedObjectContext::arePersistentSideEffectsAllowed() const { return true; }
