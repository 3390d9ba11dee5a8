// HBManagedObjectProtocol: registration of the protocol "HBManagedObject".
#include "HBFoundation/CoreData/HBManagedObjectProtocol.h"

HB_PROTOCOL(HBManagedObjectProtocol, "HBManagedObject", HBStringLocalizing::protocolObject());
