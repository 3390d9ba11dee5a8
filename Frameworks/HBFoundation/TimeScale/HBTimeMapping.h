// HBTimeMapping: the protocols of time maps (net time over availability) and of their data sources.
#pragma once

#include "HBFoundation/Platform/Runtime/HBDefines.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/NSProtocol.h"
#include "HBFoundation/Platform/Runtime/ProtoRef.h"

#include <cstdint>

class HBTimeMap;
class HBTimeMapBatch;
class HBTimeMapping;
class NSDate;
class NSSet;

// Times are seconds since 2001-01-01 00:00 UTC. These two stand for the distant past and future;
// a query that cannot answer returns NaN.
inline constexpr double HBTimeMapDistantPastTime = -2251799813685248.0;   // -2^51
inline constexpr double HBTimeMapDistantFutureTime = 2251799813685248.0;  // 2^51

// Posted by a data source (the object) when its availability changed; a time map posts it for
// itself after it flushed, so maps built on it flush too.
HB_STRING_CONSTANT(HBTimeMapDataSourceDidUpdateNotification, "HBTimeMapDataSourceDidUpdate");

// Conversions between time and net (available) time. Net time is the integral of availability.
class HBCoreTimeMapping {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~HBCoreTimeMapping() = default;

  // net(t2) - net(t1); negative when t2 is before t1.
  virtual double netTimeIntervalBetweenTimeAndTime(double time1, double time2) = 0;
  // The time at which net(time) = net(since) + interval. On a stretch without availability the
  // left-associative answer is its start, the right-associative one its end.
  virtual double timeWithNetTimeIntervalSinceTimeRightAssociative(double interval, double since,
                                                                  bool rightAssociative) = 0;
  // since when interval is exactly 0; else right-associative exactly when interval is negative,
  // so both directions stop at the boundary nearer to since.
  virtual double timeWithNetTimeIntervalSinceTime(double interval, double since) = 0;
  // The nearest available time at or after time (at or before it when backwards).
  virtual double nearestAvailableTimeAtTimeBackwardsIncludeIntervalEnds(double time, bool backwards,
                                                                        bool includeIntervalEnds) = 0;

  virtual Ref<NSSet> dataSources() = 0;  // nil for a static map
  virtual uint32_t mixMode() = 0;        // HBTimeMapMixMode
  virtual double fallbackAvailability() = 0;
  virtual double earliestTime() = 0;
  virtual double latestTime() = 0;
  virtual bool isFlushing() = 0;
  // The map that does the work.
  virtual ProtoRef<HBCoreTimeMapping> timeMapImplementation() = 0;
  // A static map holding the cache, kept until the next flush.
  virtual ProtoRef<HBTimeMapping> extractCacheAsStaticTimeMap() = 0;
};

// The same conversions on dates. A nil date or a NaN answer gives a date whose interval is NaN.
class HBTimeMapping : virtual public HBCoreTimeMapping {
  HB_PROTOCOL_DECLARE()
public:
  virtual Ref<NSDate> dateWithNetTimeIntervalSinceDateRightAssociative(double interval, const Ref<NSDate>& since,
                                                                       bool rightAssociative) = 0;
  virtual Ref<NSDate> dateWithNetTimeIntervalSinceDate(double interval, const Ref<NSDate>& since) = 0;
  virtual double netTimeIntervalBetweenDateAndDate(const Ref<NSDate>& date1, const Ref<NSDate>& date2) = 0;
  virtual Ref<NSDate> nearestAvailableDateAtDateBackwardsIncludeIntervalEnds(const Ref<NSDate>& date, bool backwards,
                                                                             bool includeIntervalEnds) = 0;
};

// What a time map loads its availability from.
class HBTimeMapDataSource {
  HB_PROTOCOL_DECLARE()
public:
  virtual ~HBTimeMapDataSource() = default;
  // Adds the availability steps of the batch's range to the batch, in ascending time order and
  // inside the range; the map closes the batch afterwards.
  virtual void timeMapNeedsBatch(const Ref<HBTimeMap>& timeMap, const Ref<HBTimeMapBatch>& batch) = 0;
  // Writes the earliest and latest time for which the source has data; the distant past and
  // future mean unlimited.
  virtual void getTimeRangeForTimeMapEarliestTimeLatestTime(const Ref<HBTimeMap>& timeMap, double& earliestTime,
                                                            double& latestTime) = 0;
};
