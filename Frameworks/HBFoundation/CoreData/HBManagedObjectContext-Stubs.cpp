// HBManagedObjectContext: stub bodies of operations other branches own, declared for the
// managed object; removed when their owners land.
#include "HBFoundation/CoreData/HBManagedObjectContext.h"

#include "HBFoundation/Errors/HBErrorComponents.h"
#include "HBFoundation/Platform/Foundation/NSError.h"

// stub: owned by coord
Ref<NSError> HBManagedObjectContext::newDuplicateUniqueIDErrorWithObject1Object2(const QString& uniqueID,
                                                                                HBManagedObject*, HBManagedObject*) {
  return NSError::errorWithDomainCodeFormat(HBErrorDomain, 0, QStringLiteral("Duplicate unique ID %@"), uniqueID);
}
