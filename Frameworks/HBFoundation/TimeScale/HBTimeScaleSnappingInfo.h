// HBTimeScaleSnappingInfo: which multiples of which unit a dragged date snaps to.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"

#include <cstdint>

class HBTimeScaleParameters;
class HBTimeScaleUnit;
class NSDictionary;

// Dates snap to multiples of clusterSize units of unit. Read from a dictionary with
// "durationUnit" and "clusterSize"; the unit is resolved when the parameters wake it up and is
// held weakly (the parameters own their units). Immutable after the wake-up; copy() is itself.
class HBTimeScaleSnappingInfo : public NSObject, virtual public NSCopying {
  HB_OBJECT(HBTimeScaleSnappingInfo, NSObject)
public:
  // Raises through the assertion handler for a missing or non-numeric entry.
  Ref<HBTimeScaleSnappingInfo> initWithDictionary(const Ref<NSDictionary>& dictionary);
  // Resolves unit; a duration unit outside the parameters' range fails an assertion.
  void wakeUpWithTimeScaleParameters(HBTimeScaleParameters* parameters);

  int32_t durationUnit() const { return _durationUnit; }
  Ref<HBTimeScaleUnit> unit() const;  // nil before the wake-up or once the parameters are gone
  uint64_t clusterSize() const { return clusterSize_; }

  Id copyWithZone(void*) const override { return Id(const_cast<HBTimeScaleSnappingInfo*>(this)); }

protected:
  HBTimeScaleSnappingInfo() = default;

private:
  int32_t _durationUnit = 0;  // as read from the resource
  WeakRef<HBTimeScaleUnit> unit_;
  uint64_t clusterSize_ = 0;
};
