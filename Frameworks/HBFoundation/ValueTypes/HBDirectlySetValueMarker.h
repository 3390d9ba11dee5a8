// HBDirectlySetValueMarker: the marker of a derived value that was set directly rather than calculated.
#pragma once

#include "HBFoundation/ValueTypes/HBMarkerBase.h"

class HBDirectlySetValueMarker : public HBMarkerBase {
  HB_OBJECT(HBDirectlySetValueMarker, HBMarkerBase)
protected:
  HBDirectlySetValueMarker() = default;
};
