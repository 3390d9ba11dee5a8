// HBReentrantCalculationValueMarker: the marker of a derived value asked for while it is being calculated.
#pragma once

#include "HBFoundation/ValueTypes/HBMarkerBase.h"

class HBReentrantCalculationValueMarker : public HBMarkerBase {
  HB_OBJECT(HBReentrantCalculationValueMarker, HBMarkerBase)
protected:
  HBReentrantCalculationValueMarker() = default;
};
