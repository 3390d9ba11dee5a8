// HBTimeScaleSnappingInfo: reading from the resource and resolving the unit.
#include "HBFoundation/TimeScale/HBTimeScaleSnappingInfo.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TimeScale/HBTimeScaleParameters.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnit.h"

HB_IMPLEMENT_CLASS(HBTimeScaleSnappingInfo, NSObject) {
  b.property("unit", &HBTimeScaleSnappingInfo::unit);
  b.property("clusterSize", &HBTimeScaleSnappingInfo::clusterSize);
}

Ref<HBTimeScaleSnappingInfo> HBTimeScaleSnappingInfo::initWithDictionary(const Ref<NSDictionary>& dictionary) {
  if (!super::init()) return nullptr;
  const Ref<NSNumber> durationUnit = dictionary ? dictionary->objectForKey(u"durationUnit"_qs).as<NSNumber>() : nullptr;
  HBAssert(durationUnit, "Invalid 'durationUnit' for snapping info");
  _durationUnit = durationUnit->intValue();
  const Ref<NSNumber> clusterSize = dictionary->objectForKey(u"clusterSize"_qs).as<NSNumber>();
  HBAssert(clusterSize, "Invalid 'clusterSize' for snapping info");
  clusterSize_ = clusterSize->unsignedLongLongValue();
  return this;
}

void HBTimeScaleSnappingInfo::wakeUpWithTimeScaleParameters(HBTimeScaleParameters* parameters) {
  const Ref<HBTimeScaleUnit> unit = parameters->unitForDurationUnit(_durationUnit);
  HBAssert(unit, "Impossible to find 'unit' for 'durationUnit'.");
  unit_ = unit;
}

Ref<HBTimeScaleUnit> HBTimeScaleSnappingInfo::unit() const { return unit_.lock(); }
