// HBReentrantCalculationValueMarker: registration of the marker class.
#include "HBFoundation/ValueTypes/HBReentrantCalculationValueMarker.h"

#include "HBFoundation/Platform/Runtime/NSClass.h"

HB_IMPLEMENT_CLASS(HBReentrantCalculationValueMarker, HBMarkerBase) {}
