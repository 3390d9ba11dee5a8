// HBPListCoding: the protocol object.
#include "HBFoundation/ValueTypes/HBPListCoding.h"

HB_PROTOCOL(HBPListCoding, "HBPListCoding");
