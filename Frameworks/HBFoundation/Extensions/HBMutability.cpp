// HBMutability: the protocol's registration.
#include "HBFoundation/Extensions/HBMutability.h"

HB_PROTOCOL(HBMutability, "HBMutability");
