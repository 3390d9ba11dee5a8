// HBValueForUndefinedKeyMarker: the marker of the answer of a tolerant read for a key the object does not know.
#pragma once

#include "HBFoundation/ValueTypes/HBMarkerBase.h"

class HBValueForUndefinedKeyMarker : public HBMarkerBase {
  HB_OBJECT(HBValueForUndefinedKeyMarker, HBMarkerBase)
protected:
  HBValueForUndefinedKeyMarker() = default;
};
