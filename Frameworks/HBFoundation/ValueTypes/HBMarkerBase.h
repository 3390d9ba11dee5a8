// HBMarkerBase: markers, special values that can never be confused with a real value.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"

// The class object of each subclass is the marker: one unique value, compared by identity
// and never equal to a real value (meta<HBUncalculatedValueMarker>().marker()). No instances
// are needed. Immutable; any thread.
class HBMarkerBase : public NSObject {
  HB_OBJECT(HBMarkerBase, NSObject)
public:
  struct ClassMethods : NSObject::ClassMethods {
    virtual Id marker();  // the receiving class object
    // The replacement when the value is this marker (identity), otherwise the value.
    Id mapMarkedCaseOfTo(const Id& value, const Id& replacement);
  };

protected:
  HBMarkerBase() = default;
};
