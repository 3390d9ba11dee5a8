// NSManagedObjectContext(HBExtensions): what the managed object layer asks of every context.
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectContext.h"

// A plain platform context is one made for a migration.
bool NSManagedObjectContext::isMigrating() const { return true; }
