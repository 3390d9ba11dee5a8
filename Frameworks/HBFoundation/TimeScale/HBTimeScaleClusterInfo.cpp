// HBTimeScaleClusterInfo: reading from the resource and waking the snapping infos.
#include "HBFoundation/TimeScale/HBTimeScaleClusterInfo.h"

#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TimeScale/HBTimeScaleSnappingInfo.h"

HB_IMPLEMENT_CLASS(HBTimeScaleClusterInfo, NSObject) {
  b.property("clusterSize", &HBTimeScaleClusterInfo::clusterSize);
  b.property("regularSnappingInfo", &HBTimeScaleClusterInfo::regularSnappingInfo);
  b.property("fineSnappingInfo", &HBTimeScaleClusterInfo::fineSnappingInfo);
}

Ref<HBTimeScaleClusterInfo> HBTimeScaleClusterInfo::initWithDictionary(const Ref<NSDictionary>& dictionary) {
  if (!super::init()) return nullptr;
  const Ref<NSNumber> clusterSize = dictionary ? dictionary->objectForKey(u"clusterSize"_qs).as<NSNumber>() : nullptr;
  HBAssert(clusterSize, "Invalid 'clusterSize' for cluster info");
  clusterSize_ = clusterSize->unsignedLongLongValue();
  const Ref<NSDictionary> regular = dictionary->objectForKey(u"regularSnappingInfo"_qs).as<NSDictionary>();
  HBAssert(regular, "Invalid 'regularSnappingInfo' for cluster info");
  regularSnappingInfo_ = HBTimeScaleSnappingInfo::alloc()->initWithDictionary(regular);
  const Ref<NSDictionary> fine = dictionary->objectForKey(u"fineSnappingInfo"_qs).as<NSDictionary>();
  HBAssert(fine, "Invalid 'fineSnappingInfo' for cluster info");
  fineSnappingInfo_ = HBTimeScaleSnappingInfo::alloc()->initWithDictionary(fine);
  return this;
}

void HBTimeScaleClusterInfo::wakeUpWithTimeScaleParameters(HBTimeScaleParameters* parameters) {
  regularSnappingInfo_->wakeUpWithTimeScaleParameters(parameters);
  fineSnappingInfo_->wakeUpWithTimeScaleParameters(parameters);
}
