// HBValueForUndefinedKeyMarker: registration of the marker class.
#include "HBFoundation/ValueTypes/HBValueForUndefinedKeyMarker.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBValueForUndefinedKeyMarker, HBMarkerBase) {}
