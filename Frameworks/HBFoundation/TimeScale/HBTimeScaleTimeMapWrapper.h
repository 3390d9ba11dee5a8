// HBTimeScaleTimeMapWrapper: stands between a time scale and a time map whose fallback
// availability hides time beyond its sources, and lets time go on there.
#pragma once

#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/Platform/Runtime/Ref.h"
#include "HBFoundation/GCD/HBDispatchObserver.h"
#include "HBFoundation/TimeScale/HBTimeMap.h"
#include "HBFoundation/TimeScale/HBTimeMapping.h"

#include <cstdint>

class HBDispatchObserver;
class HBTimeMap;

// Answers every query through its underlying map. When that map announces that it switches to
// its fallback availability (HBTimeMapWillUseFallbackAvailabilityNotification, delivered
// synchronously on the main queue), the wrapper switches once to a copy of the map whose
// fallback availability is 1, and the query that caused the announcement runs again on it.
// Posts no notification of its own. Main thread only.
class HBTimeScaleTimeMapWrapper : public NSObject, virtual public HBTimeMapping {
  HB_OBJECT(HBTimeScaleTimeMapWrapper, NSObject)
public:
  Ref<HBTimeScaleTimeMapWrapper> initWithTimeMap(const Ref<HBTimeMap>& timeMap);
  Ref<HBTimeScaleTimeMapWrapper> init() { return nullptr; }  // a wrapper needs its map

  Ref<HBTimeMap> underlyingTimeMap() const { return underlyingTimeMap_; }
  // The map the wrapper was made for (the underlying map until the switch to its copy).
  Ref<HBTimeMap> wrappedTimeMap() const { return wrappedTimeMap_; }
  // Ends the observation and continues on a copy with fallback availability 1.
  void triggerCopy();

  // HBCoreTimeMapping
  double netTimeIntervalBetweenTimeAndTime(double time1, double time2) override;
  double timeWithNetTimeIntervalSinceTimeRightAssociative(double interval, double since,
                                                          bool rightAssociative) override;
  double timeWithNetTimeIntervalSinceTime(double interval, double since) override;
  double nearestAvailableTimeAtTimeBackwardsIncludeIntervalEnds(double time, bool backwards,
                                                                bool includeIntervalEnds) override;
  Ref<NSSet> dataSources() override;
  uint32_t mixMode() override;
  double fallbackAvailability() override { return 1; }  // a time scale never wraps a wrapper
  double earliestTime() override;
  double latestTime() override;
  bool isFlushing() override;
  ProtoRef<HBCoreTimeMapping> timeMapImplementation() override;
  ProtoRef<HBTimeMapping> extractCacheAsStaticTimeMap() override;

  // HBTimeMapping
  Ref<NSDate> dateWithNetTimeIntervalSinceDateRightAssociative(double interval, const Ref<NSDate>& since,
                                                               bool rightAssociative) override;
  Ref<NSDate> dateWithNetTimeIntervalSinceDate(double interval, const Ref<NSDate>& since) override;
  double netTimeIntervalBetweenDateAndDate(const Ref<NSDate>& date1, const Ref<NSDate>& date2) override;
  Ref<NSDate> nearestAvailableDateAtDateBackwardsIncludeIntervalEnds(const Ref<NSDate>& date, bool backwards,
                                                                     bool includeIntervalEnds) override;

protected:
  HBTimeScaleTimeMapWrapper() = default;
  void dealloc() override;

private:
  // Asks the underlying map, and again as long as it was replaced during the query.
  template <class F>
  auto ask(F query);

  Ref<HBTimeMap> underlyingTimeMap_;
  Ref<HBTimeMap> wrappedTimeMap_;
  Ref<HBDispatchObserver> outOfAvailabilityObserver_;
  bool redoCurrentMessage_ = false;
};
