// HBDirectlySetValueMarker: registration of the marker class.
#include "HBFoundation/ValueTypes/HBDirectlySetValueMarker.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBDirectlySetValueMarker, HBMarkerBase) {}
