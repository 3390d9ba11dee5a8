// HBTimeScaleParameters: the units a time scale may show, read from a property list.
#pragma once

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnitValueType.h"

#include <cstdint>

class HBTimeScaleUnit;
class NSDictionary;

// One unit per duration unit from minDurationUnit to maxDurationUnit, without gaps, in
// ascending order, and the units of the tiers a new time scale starts with. Immutable after
// initialisation, so the shared default parameters serve every thread.
class HBTimeScaleParameters : public NSObject {
  HB_OBJECT(HBTimeScaleParameters, NSObject)
public:
  // Read once, thread-safely, from the resource "DefaultTimeScaleParameters.plist" of this
  // class's bundle. A missing or unreadable resource raises "No 'units' …".
  static Ref<HBTimeScaleParameters> defaultParameters();

  // The dictionary's "units" and "unitsForStandardTiers"; faults in it raise
  // NSInternalInconsistencyException (they are programming errors).
  Ref<HBTimeScaleParameters> initWithDictionary(const Ref<NSDictionary>& dictionary);

  Ref<NSArray> units() const { return units_; }
  Ref<NSArray> unitsForStandardTiers() const { return unitsForStandardTiers_; }
  int32_t minDurationUnit() const { return minDurationUnit_; }
  int32_t maxDurationUnit() const { return maxDurationUnit_; }
  Ref<HBTimeScaleUnitValueType> unitValueType() const { return unitValueType_; }
  Ref<HBTimeScaleUnit> finestUnit() const;
  Ref<HBTimeScaleUnit> coarsestUnit() const;

  // Nil outside minDurationUnit…maxDurationUnit.
  Ref<HBTimeScaleUnit> unitForDurationUnit(int32_t durationUnit) const;
  // The neighbouring unit, or the unit itself at either end.
  Ref<HBTimeScaleUnit> oneUnitCoarserThanUnit(const Ref<HBTimeScaleUnit>& unit) const;
  Ref<HBTimeScaleUnit> oneUnitFinerThanUnit(const Ref<HBTimeScaleUnit>& unit) const;

protected:
  HBTimeScaleParameters() = default;

private:
  Ref<NSArray> units_;
  Ref<NSArray> unitsForStandardTiers_;
  int32_t minDurationUnit_ = 0;
  int32_t maxDurationUnit_ = 0;
  Ref<HBTimeScaleUnitValueType> unitValueType_;
};
