// HBTimeMapSourceInTimeRange: filling a batch through the restriction, cut and scaled.
#include "HBFoundation/TimeScale/HBTimeMapSourceInTimeRange.h"

#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TimeScale/HBTimeMapBatch.h"

#include <algorithm>
#include <cmath>

HB_IMPLEMENT_CLASS(HBTimeMapSourceInTimeRange, NSObject) {
  b.property("underlyingSource", &HBTimeMapSourceInTimeRange::underlyingSource);
  b.property("rangeStartTime", &HBTimeMapSourceInTimeRange::rangeStartTime);
  b.property("rangeEndTime", &HBTimeMapSourceInTimeRange::rangeEndTime);
  b.property("availabilityFactor", &HBTimeMapSourceInTimeRange::availabilityFactor);
  b.adopts(HBTimeMapDataSource::protocolObject());
}

Ref<HBTimeMapSourceInTimeRange>
HBTimeMapSourceInTimeRange::initWithTimeMapDataSourceRangeStartTimeRangeEndTimeAvailabilityFactor(
    const Id& dataSource, double rangeStartTime, double rangeEndTime, double availabilityFactor) {
  if (!super::init()) return nullptr;
  underlyingSource_ = ProtoRef<HBTimeMapDataSource>(dataSource);
  HBAssert(underlyingSource_, "the underlying source adopts HBTimeMapDataSource");
  rangeStartTime_ = rangeStartTime;
  rangeEndTime_ = rangeEndTime;
  availabilityFactor_ = availabilityFactor;
  return this;
}

void HBTimeMapSourceInTimeRange::timeMapNeedsBatch(const Ref<HBTimeMap>& timeMap, const Ref<HBTimeMapBatch>& batch) {
  const double endTime = batch->endTime();
  // Outside the range the batch keeps its initial step of availability 0.
  batch->restrictToMinStartTimeMaxEndTimeAndApplyBlock(rangeStartTime_, rangeEndTime_, [&] {
    underlyingSource_->timeMapNeedsBatch(timeMap, batch);
    if (endTime > rangeEndTime_) batch->addAvailabilityForStartTime(0, rangeEndTime_);
    // A factor within rounding of 1 leaves the availability exactly as the source gave it.
    if (std::fabs(availabilityFactor_ - 1) > std::max(1.0, std::fabs(availabilityFactor_)) * 1e-7) {
      batch->multiplyBy(availabilityFactor_);
    }
  });
}

void HBTimeMapSourceInTimeRange::getTimeRangeForTimeMapEarliestTimeLatestTime(const Ref<HBTimeMap>& timeMap,
                                                                              double& earliestTime,
                                                                              double& latestTime) {
  underlyingSource_->getTimeRangeForTimeMapEarliestTimeLatestTime(timeMap, earliestTime, latestTime);
  earliestTime = std::max(earliestTime, rangeStartTime_);
  latestTime = std::min(latestTime, rangeEndTime_);
}
