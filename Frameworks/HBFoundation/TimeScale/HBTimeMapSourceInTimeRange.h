// HBTimeMapSourceInTimeRange: a data source that passes another through only inside a time range.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/TimeScale/HBTimeMapping.h"

// Inside [rangeStartTime, rangeEndTime] the underlying source's availability, times
// availabilityFactor; outside it none. Immutable; holds the underlying source strongly. One
// thread, like the maps that load from it.
class HBTimeMapSourceInTimeRange : public NSObject, virtual public HBTimeMapDataSource {
  HB_OBJECT(HBTimeMapSourceInTimeRange, NSObject)
public:
  // The source adopts HBTimeMapDataSource.
  Ref<HBTimeMapSourceInTimeRange> initWithTimeMapDataSourceRangeStartTimeRangeEndTimeAvailabilityFactor(
      const Id& dataSource, double rangeStartTime, double rangeEndTime, double availabilityFactor);

  Id underlyingSource() const { return underlyingSource_.object(); }
  double rangeStartTime() const { return rangeStartTime_; }
  double rangeEndTime() const { return rangeEndTime_; }
  double availabilityFactor() const { return availabilityFactor_; }

  void timeMapNeedsBatch(const Ref<HBTimeMap>& timeMap, const Ref<HBTimeMapBatch>& batch) override;
  // The underlying source's range narrowed to the restriction.
  void getTimeRangeForTimeMapEarliestTimeLatestTime(const Ref<HBTimeMap>& timeMap, double& earliestTime,
                                                    double& latestTime) override;

protected:
  HBTimeMapSourceInTimeRange() = default;

private:
  ProtoRef<HBTimeMapDataSource> underlyingSource_;
  double rangeStartTime_ = 0;
  double rangeEndTime_ = 0;
  double availabilityFactor_ = 1;
};
