// HBTimeScaleTimeMapWrapper: queries through the underlying map, switching to a copy that goes
// on with time once the map falls back.
#include "HBFoundation/TimeScale/HBTimeScaleTimeMapWrapper.h"

#include "HBFoundation/GCD/HBDispatchNotificationObserver.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TimeScale/HBTimeMap.h"

HB_IMPLEMENT_CLASS(HBTimeScaleTimeMapWrapper, NSObject) {
  b.adopts(HBCoreTimeMapping::protocolObject());
  b.adopts(HBTimeMapping::protocolObject());
}

Ref<HBTimeScaleTimeMapWrapper> HBTimeScaleTimeMapWrapper::initWithTimeMap(const Ref<HBTimeMap>& timeMap) {
  if (!super::init()) return nullptr;
  underlyingTimeMap_ = timeMap;
  wrappedTimeMap_ = timeMap;
  WeakRef<HBTimeScaleTimeMapWrapper> weakSelf(this);
  outOfAvailabilityObserver_ = NSNotificationCenter::defaultCenter()->addObserverForNameObjectDispatchQueueSynchronouslyUsingBlock(
      HBTimeMapWillUseFallbackAvailabilityNotification, Id(timeMap), nullptr, true, [weakSelf](Ref<NSNotification>) {
        if (const Ref<HBTimeScaleTimeMapWrapper> self = weakSelf.lock()) self->triggerCopy();
      });
  return this;
}

void HBTimeScaleTimeMapWrapper::dealloc() {
  if (outOfAvailabilityObserver_) outOfAvailabilityObserver_->dispose();
  super::dealloc();
}

void HBTimeScaleTimeMapWrapper::triggerCopy() {
  if (outOfAvailabilityObserver_) outOfAvailabilityObserver_->dispose();
  outOfAvailabilityObserver_ = nullptr;
  const Ref<HBTimeMap> copy = underlyingTimeMap_->createCopy();
  copy->setFallbackAvailability(1);
  copy->checkForForwardClosure();
  copy->checkForBackwardClosure();
  underlyingTimeMap_ = copy;
  redoCurrentMessage_ = true;
}

template <class F>
auto HBTimeScaleTimeMapWrapper::ask(F query) {
  auto answer = query(underlyingTimeMap_);
  while (redoCurrentMessage_) {
    redoCurrentMessage_ = false;
    answer = query(underlyingTimeMap_);
  }
  return answer;
}

double HBTimeScaleTimeMapWrapper::netTimeIntervalBetweenTimeAndTime(double time1, double time2) {
  return ask([&](const Ref<HBTimeMap>& map) { return map->netTimeIntervalBetweenTimeAndTime(time1, time2); });
}

double HBTimeScaleTimeMapWrapper::timeWithNetTimeIntervalSinceTimeRightAssociative(double interval, double since,
                                                                                   bool rightAssociative) {
  return ask([&](const Ref<HBTimeMap>& map) {
    return map->timeWithNetTimeIntervalSinceTimeRightAssociative(interval, since, rightAssociative);
  });
}

double HBTimeScaleTimeMapWrapper::timeWithNetTimeIntervalSinceTime(double interval, double since) {
  return ask([&](const Ref<HBTimeMap>& map) { return map->timeWithNetTimeIntervalSinceTime(interval, since); });
}

double HBTimeScaleTimeMapWrapper::nearestAvailableTimeAtTimeBackwardsIncludeIntervalEnds(double time, bool backwards,
                                                                                         bool includeIntervalEnds) {
  return ask([&](const Ref<HBTimeMap>& map) {
    return map->nearestAvailableTimeAtTimeBackwardsIncludeIntervalEnds(time, backwards, includeIntervalEnds);
  });
}

Ref<NSDate> HBTimeScaleTimeMapWrapper::dateWithNetTimeIntervalSinceDateRightAssociative(double interval,
                                                                                        const Ref<NSDate>& since,
                                                                                        bool rightAssociative) {
  return ask([&](const Ref<HBTimeMap>& map) {
    return map->dateWithNetTimeIntervalSinceDateRightAssociative(interval, since, rightAssociative);
  });
}

Ref<NSDate> HBTimeScaleTimeMapWrapper::dateWithNetTimeIntervalSinceDate(double interval, const Ref<NSDate>& since) {
  return ask([&](const Ref<HBTimeMap>& map) { return map->dateWithNetTimeIntervalSinceDate(interval, since); });
}

double HBTimeScaleTimeMapWrapper::netTimeIntervalBetweenDateAndDate(const Ref<NSDate>& date1,
                                                                    const Ref<NSDate>& date2) {
  return ask([&](const Ref<HBTimeMap>& map) { return map->netTimeIntervalBetweenDateAndDate(date1, date2); });
}

Ref<NSDate> HBTimeScaleTimeMapWrapper::nearestAvailableDateAtDateBackwardsIncludeIntervalEnds(
    const Ref<NSDate>& date, bool backwards, bool includeIntervalEnds) {
  return ask([&](const Ref<HBTimeMap>& map) {
    return map->nearestAvailableDateAtDateBackwardsIncludeIntervalEnds(date, backwards, includeIntervalEnds);
  });
}

Ref<NSSet> HBTimeScaleTimeMapWrapper::dataSources() { return underlyingTimeMap_->dataSources(); }

uint32_t HBTimeScaleTimeMapWrapper::mixMode() { return underlyingTimeMap_->mixMode(); }

double HBTimeScaleTimeMapWrapper::earliestTime() { return underlyingTimeMap_->earliestTime(); }

double HBTimeScaleTimeMapWrapper::latestTime() { return underlyingTimeMap_->latestTime(); }

bool HBTimeScaleTimeMapWrapper::isFlushing() { return underlyingTimeMap_->isFlushing(); }

ProtoRef<HBCoreTimeMapping> HBTimeScaleTimeMapWrapper::timeMapImplementation() {
  return ProtoRef<HBCoreTimeMapping>(underlyingTimeMap_);
}

ProtoRef<HBTimeMapping> HBTimeScaleTimeMapWrapper::extractCacheAsStaticTimeMap() {
  return underlyingTimeMap_->extractCacheAsStaticTimeMap();
}
