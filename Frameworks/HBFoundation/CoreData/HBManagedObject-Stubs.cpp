// HBManagedObject: stub bodies of operations the object branch owns, declared for unique-ID
// lookup and cross-store relationships; removed when their owner lands.
#include "HBFoundation/CoreData/HBManagedObject.h"

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"

// stub: owned by object
bool HBManagedObject::ClassMethods::storeIDEntityNameUniqueIDFromUniqueURIError(QString*, QString*, QString*,
                                                                               const Ref<NSURL>&, Ref<NSError>*) {
  return false;
}
// stub: owned by object
void HBManagedObject::createNewUniqueIDForRenumbering() {}
// stub: owned by object
Ref<NSURL> HBManagedObject::uniqueURI() { return nullptr; }
