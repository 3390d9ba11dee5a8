// HBUncalculatedValueMarker: the marker of a derived value not calculated yet.
#pragma once

#include "HBFoundation/ValueTypes/HBMarkerBase.h"

class HBUncalculatedValueMarker : public HBMarkerBase {
  HB_OBJECT(HBUncalculatedValueMarker, HBMarkerBase)
protected:
  HBUncalculatedValueMarker() = default;
};
