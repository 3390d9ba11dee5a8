// HBManagedObject: stub bodies of operations other branches own, declared for the base and
// the accessors; removed when their owners land.
#include "HBFoundation/CoreData/HBManagedObject.h"

// stub: owned by coord
bool HBManagedObject::connectCrossStoreRelationshipForKeyWithUserNamePasswordModeError(const QString&, const QString&,
                                                                                     const QString&, int64_t,
                                                                                     Ref<NSError>*) {
  return false;
}
// stub: owned by coord
void HBManagedObject::crossStoreRelationship_awakeFromInsert() {}
