// HBTimeScaleClusterInfo: one cluster size a time-scale unit allows, with its two snapping infos.
#pragma once

#include "HBFoundation/Platform/Runtime/NSCopying.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/TimeScale/HBTimeScaleSnappingInfo.h"

#include <cstdint>

class HBTimeScaleParameters;
class NSDictionary;

// A cell of clusterSize units; dates dragged in such a cell snap by the regular snapping info,
// or by the fine one when the user asks for finer snapping. Immutable; copy() is itself.
class HBTimeScaleClusterInfo : public NSObject, virtual public NSCopying {
  HB_OBJECT(HBTimeScaleClusterInfo, NSObject)
public:
  // Needs "clusterSize" (a number) and both snapping-info dictionaries; a violation fails an
  // assertion.
  Ref<HBTimeScaleClusterInfo> initWithDictionary(const Ref<NSDictionary>& dictionary);
  void wakeUpWithTimeScaleParameters(HBTimeScaleParameters* parameters);  // both snapping infos

  uint64_t clusterSize() const { return clusterSize_; }
  Ref<HBTimeScaleSnappingInfo> regularSnappingInfo() const { return regularSnappingInfo_; }
  Ref<HBTimeScaleSnappingInfo> fineSnappingInfo() const { return fineSnappingInfo_; }

  Id copyWithZone(void*) const override { return Id(const_cast<HBTimeScaleClusterInfo*>(this)); }

protected:
  HBTimeScaleClusterInfo() = default;

private:
  uint64_t clusterSize_ = 0;
  Ref<HBTimeScaleSnappingInfo> regularSnappingInfo_;
  Ref<HBTimeScaleSnappingInfo> fineSnappingInfo_;
};
