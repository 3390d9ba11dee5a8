// HBUniquing: registration of the protocol "HBUniquing".
#include "HBFoundation/CoreData/HBUniquing.h"

HB_PROTOCOL(HBUniquing, "HBUniquing");
