// HBUncalculatedValueMarker: registration of the marker class.
#include "HBFoundation/ValueTypes/HBUncalculatedValueMarker.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBUncalculatedValueMarker, HBMarkerBase) {}
