// HBTimeScale: creation, delegates, time range, time map, scale and the mapping between dates
// and positions, snapping.
#include "HBFoundation/TimeScale/HBTimeScale.h"

#include "HBFoundation/GCD/HBDispatchNotificationObserver.h"
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Runtime/NSSelector.h"
#include "HBFoundation/TimeScale/HBTimeMap.h"
#include "HBFoundation/TimeScale/HBTimeScaleSnappingInfo.h"
#include "HBFoundation/TimeScale/HBTimeScaleTier.h"
#include "HBFoundation/TimeScale/HBTimeScaleTimeMapWrapper.h"
#include "HBFoundation/TimeScale/HBTimeScaleUnit.h"
#include "HBFoundation/ValueTypes/HBBoolValueType.h"
#include "HBFoundation/ValueTypes/HBLocality.h"

#include <cmath>

HB_PROTOCOL(HBTimeScaleDelegate, "HBTimeScaleDelegate");
HB_PROTOCOL(HBTimeScaleMappingDelegate, "HBTimeScaleMappingDelegate");

HB_IMPLEMENT_CLASS(HBTimeScale, HBTimeScaleBase) {
  HB_CLASS_METHOD(b, "showsCurrentTimeValueType", HBTimeScale, showsCurrentTimeValueType);
  HB_CLASS_METHOD(b, "automaticallyNotifiesObserversOfPointsPerSecond", HBTimeScale,
                  automaticallyNotifiesObserversOfPointsPerSecond);
  HB_CLASS_METHOD(b, "automaticallyNotifiesObserversOfTiers", HBTimeScale, automaticallyNotifiesObserversOfTiers);
  HB_METHOD(b, "startDate", HBTimeScale, startDate);
  HB_METHOD(b, "endDate", HBTimeScale, endDate);
  HB_METHOD(b, "pointsPerSecond", HBTimeScale, pointsPerSecond);
  HB_METHOD(b, "tiers", HBTimeScale, tiers);
  HB_METHOD(b, "scale", HBTimeScale, scale);  // requests the range first, unlike the base's
  HB_METHOD(b, "selection", HBTimeScale, selection);
  HB_METHOD(b, "primaryTier", HBTimeScale, primaryTier);
  HB_METHOD(b, "showsCurrentTime", HBTimeScale, showsCurrentTime);
  HB_METHOD(b, "setShowsCurrentTime:", HBTimeScale, setShowsCurrentTime);
}

Ref<HBValueType> HBTimeScale::ClassMethods::showsCurrentTimeValueType() { return meta<HBBoolValueType>().valueType(); }

namespace {

// Whether a delegate registered the selector of an optional operation.
bool answers(const Id& delegate, const char* selector) {
  return delegate && delegate->respondsToSelector(NSSelectorFromString(QString::fromUtf8(selector)));
}

bool sameDate(const Ref<NSDate>& a, const Ref<NSDate>& b) { return a && b && a->isEqualToDate(b); }

}  // namespace

// MARK: Creation

Ref<HBTimeScale> HBTimeScale::initWithParametersLocality(const Ref<HBTimeScaleParameters>& parameters,
                                                         const Ref<HBLocality>& locality) {
  if (!super::initWithParametersLocality(parameters, locality)) return nullptr;
  origin_ = HBTimeScaleUnsetOrigin;
  labelCharacterWidthHint_ = 7.0;
  return this;
}

void HBTimeScale::dispose() {
  if (timeMapObserver_) timeMapObserver_->dispose();
  timeMapObserver_ = nullptr;
  if (workingTimeMapObserver_) workingTimeMapObserver_->dispose();
  workingTimeMapObserver_ = nullptr;
  super::dispose();
}

void HBTimeScale::dumpProperties() { super::dumpProperties(); }

bool HBTimeScale::isFullyOperational() const {
  return mutableTiers()->count() > 0 && startDate_ && endDate_ && HBTimeScaleBase::scale() > 0 && scaleFactor_ > 0 &&
         timeMap_ && origin_ != HBTimeScaleUnsetOrigin;
}

// MARK: Delegates

ProtoRef<HBTimeScaleDelegate> HBTimeScale::delegate() const {
  return ProtoRef<HBTimeScaleDelegate>(Id(delegate_.lock()));
}

void HBTimeScale::setDelegate(const Id& delegate) { delegate_ = WeakRef<NSObject>(delegate); }

ProtoRef<HBTimeScaleMappingDelegate> HBTimeScale::mappingDelegate() const {
  return ProtoRef<HBTimeScaleMappingDelegate>(Id(mappingDelegate_.lock()));
}

void HBTimeScale::setMappingDelegate(const Id& mappingDelegate) { mappingDelegate_ = WeakRef<NSObject>(mappingDelegate); }

// MARK: Time range

void HBTimeScale::setTimeRangeFromTo(const Ref<NSDate>& startDate, const Ref<NSDate>& endDate) {
  realStartDate_ = startDate;
  realEndDate_ = endDate;
  Ref<NSDate> newStart = startDate;
  Ref<NSDate> newEnd = endDate;
  if (marginUpdateDisabled_) {
    // Only grow while a drag is under way; a missing date on one side yields the other.
    newStart = !startDate ? startDate_ : !startDate_ ? startDate : startDate->earlierDate(startDate_);
    newEnd = !endDate ? endDate_ : !endDate_ ? endDate : endDate->laterDate(endDate_);
  }
  if (sameDate(newStart, startDate_) && sameDate(newEnd, endDate_)) return;
  willChangeTimeRange();
  startDate_ = newStart;
  endDate_ = newEnd;
  for (const Id& tier : *mutableTiers()) tier.as<HBTimeScaleTier>()->didChangeTimeRange();
  invalidateMargins();
  resetOrigin();
  didChangeTimeRange();
}

Ref<NSDate> HBTimeScale::startDate() {
  if (!startDate_ || !endDate_) requestTimeRange();
  return startDate_;
}

Ref<NSDate> HBTimeScale::endDate() {
  if (!startDate_ || !endDate_) requestTimeRange();
  return endDate_;
}

void HBTimeScale::requestTimeRange() {
  const ProtoRef<HBTimeScaleDelegate> delegate = this->delegate();
  if (answers(delegate.object(), "timeScale:getTimeRangeStart:startIsConstrained:end:endIsConstrained:")) {
    Ref<NSDate> start, end;
    bool startIsConstrained = false, endIsConstrained = false;
    delegate->timeScaleGetTimeRangeStartStartIsConstrainedEndEndIsConstrained(this, &start, &startIsConstrained, &end,
                                                                              &endIsConstrained);
    if (start && end) {
      setTimeRangeFromTo(start, end);
      setStartDateIsConstrained(startIsConstrained);
      setEndDateIsConstrained(endIsConstrained);
    }
  }
  if (!startDate_ || !endDate_) {
    NSException::raise(NSInternalInconsistencyException.string(), u"Time scale needs a time range to operate"_qs);
  }
}

void HBTimeScale::ensureTimeRange() {
  if (!startDate_ || !endDate_) requestTimeRange();
}

void HBTimeScale::ensureTimeRangeAndScale() {
  if (!startDate_ || !endDate_ || !(HBTimeScaleBase::scale() > 0)) requestTimeRange();
}

void HBTimeScale::ensureFullyOperational() {
  ensureTimeRangeAndScale();
  if (!timeMapAndScaleFactorAreValid_) setupTimeMapAndScaleFactor();
}

Ref<NSDate> HBTimeScale::earliestDate() {
  const Ref<NSDate> start = startDate();
  const double pointsPerSecond = HBTimeScaleBase::scale() * scaleFactor_;
  if (!(pointsPerSecond > 0)) return start;
  return timeMap()->dateWithNetTimeIntervalSinceDate(-startMargin_ / pointsPerSecond, start);
}

Ref<NSDate> HBTimeScale::latestDate() {
  const Ref<NSDate> end = endDate();
  const double pointsPerSecond = HBTimeScaleBase::scale() * scaleFactor_;
  if (!(pointsPerSecond > 0)) return end;
  return timeMap()->dateWithNetTimeIntervalSinceDate(endMargin_ / pointsPerSecond, end);
}

void HBTimeScale::willChangeTimeRange() { beginLayoutUpdateWithOptions(0); }

void HBTimeScale::didChangeTimeRange() { endLayoutUpdate(); }

// MARK: Time map

ProtoRef<HBTimeMapping> HBTimeScale::timeMap() {
  if (!timeMapAndScaleFactorAreValid_) setupTimeMapAndScaleFactor();
  return timeMap_;
}

double HBTimeScale::scaleFactor() {
  if (!timeMapAndScaleFactorAreValid_) setupTimeMapAndScaleFactor();
  return scaleFactor_;
}

void HBTimeScale::invalidateTimeMap() { timeMapAndScaleFactorAreValid_ = false; }

void HBTimeScale::setupTimeMapAndScaleFactor() {
  const ProtoRef<HBTimeScaleMappingDelegate> mappingDelegate = this->mappingDelegate();
  if (mappingDelegate) {
    ProtoRef<HBTimeMapping> map;
    double factor = 0;
    mappingDelegate->timeScaleGetTimeMapAndScaleFactor(this, &map, &factor);
    if (map) setTimeMapAndScaleFactor(map, factor);
  } else {
    setTimeMapAndScaleFactor(ProtoRef<HBTimeMapping>(HBTimeMap::alwaysAvailableTimeMap()), 1.0);
  }
  timeMapAndScaleFactorAreValid_ = true;
}

void HBTimeScale::setTimeMapAndScaleFactor(const ProtoRef<HBTimeMapping>& timeMap, double scaleFactor) {
  // A map the time scale wrapped counts as the map in effect, so that setting it up again
  // neither wraps it anew nor announces a change.
  const Ref<HBTimeScaleTimeMapWrapper> wrapper = timeMap_.object().as<HBTimeScaleTimeMapWrapper>();
  const bool sameMap = timeMap.object() == timeMap_.object() ||
                       (wrapper && wrapper->wrappedTimeMap() && timeMap.object().get() == wrapper->wrappedTimeMap().get());
  if (sameMap && scaleFactor == scaleFactor_) return;
  if (timeMapObserver_) timeMapObserver_->dispose();
  timeMapObserver_ = nullptr;
  const double oldFactor = scaleFactor_;
  timeMapAndScaleFactorAreValid_ = true;
  if (oldFactor != 0) willChangeDateToPositionMapping();
  ProtoRef<HBTimeMapping> map = sameMap ? timeMap_ : timeMap;
  if (map && !(map->fallbackAvailability() > 0)) {
    // Time beyond the map's sources would be hidden; the wrapper lets it go on.
    if (const Ref<HBTimeMap> plainMap = map.object().as<HBTimeMap>()) {
      map = ProtoRef<HBTimeMapping>(HBTimeScaleTimeMapWrapper::alloc()->initWithTimeMap(plainMap));
    }
  }
  timeMap_ = map;
  scaleFactor_ = scaleFactor;
  observeWillFlushOfTimeMap(timeMap_.object(), timeMapObserver_);
  if (oldFactor != 0) {
    willChangeValueForKey(u"pointsPerSecond"_qs);
    didChangeValueForKey(u"pointsPerSecond"_qs);
  }
}

void HBTimeScale::observeWillFlushOfTimeMap(const Id& timeMap, Ref<HBDispatchObserver>& observer) {
  if (!timeMap) return;
  WeakRef<HBTimeScale> weakSelf(this);
  observer = NSNotificationCenter::defaultCenter()->addObserverForNameObjectDispatchQueueSynchronouslyUsingBlock(
      HBTimeMapWillFlushNotification, timeMap, nullptr, true, [weakSelf](Ref<NSNotification> notification) {
        if (const Ref<HBTimeScale> self = weakSelf.lock()) self->willFlushTimeMap(notification->object());
      });
}

void HBTimeScale::setWorkingTimeMap(const Ref<HBTimeMap>& workingTimeMap) {
  if (workingTimeMap == workingTimeMap_) return;
  if (workingTimeMapObserver_) workingTimeMapObserver_->dispose();
  workingTimeMapObserver_ = nullptr;
  prepareForChangeIncludingTiers(true);
  workingTimeMap_ = workingTimeMap;
  for (const Id& tier : *mutableTiers()) tier.as<HBTimeScaleTier>()->flush();
  observeWillFlushOfTimeMap(workingTimeMap_, workingTimeMapObserver_);
}

void HBTimeScale::enumerateTimeMapsUsingBlock(
    HB::FunctionRef<void(const ProtoRef<HBTimeMapping>&, bool& stop)> block) {
  bool stop = false;
  if (timeMap_) block(timeMap_, stop);
  if (!stop && workingTimeMap_) block(ProtoRef<HBTimeMapping>(workingTimeMap_), stop);
}

void HBTimeScale::willFlushTimeMap(const Id& timeMap) {
  groupLayoutWithOptionsChanges(HBTimeScaleLayoutKeepScaleRatioWhenMinimumGrows |
                                    HBTimeScaleLayoutKeepScaleRatioWhenMinimumShrinks,
                                [&] {
                                  layoutUpdateChangesTierContents();
                                  prepareForChangeIncludingTiers(true);
                                  if (workingTimeMap_ && timeMap.get() == workingTimeMap_.get()) {
                                    for (const Id& tier : *mutableTiers()) tier.as<HBTimeScaleTier>()->flush();
                                  }
                                });
}

double HBTimeScale::regularVisibleSecondsPerUnit(const Ref<HBTimeScaleUnit>& unit) {
  if (const ProtoRef<HBTimeScaleMappingDelegate> mappingDelegate = this->mappingDelegate()) {
    return mappingDelegate->timeScaleRegularVisibleSecondsPerUnit(this, unit);
  }
  return unit->secondsPerUnit();
}

bool HBTimeScale::adjustedSecondsPerUnitFromMappingDelegate(HBTimeScaleBase*, const Ref<HBTimeScaleUnit>& unit,
                                                            const Ref<NSArray>& tiers, const int64_t* clusterSizes,
                                                            double* seconds) {
  const ProtoRef<HBTimeScaleMappingDelegate> mappingDelegate = this->mappingDelegate();
  if (!mappingDelegate) return false;
  *seconds = mappingDelegate->timeScaleAdjustedSecondsPerUnitForTiersAndClusterSizes(this, unit, tiers, clusterSizes);
  return true;
}

// MARK: Scale and widths

double HBTimeScale::scale() {
  if (!(HBTimeScaleBase::scale() > 0)) requestTimeRange();
  return HBTimeScaleBase::scale();
}

void HBTimeScale::setScale(double scale) {
  if (scale == HBTimeScaleBase::scale()) return;
  groupLayoutWithOptionsChanges(0, [&] {
    prepareForChangeIncludingTiers(false);
    if (HBTimeScaleBase::scale() != 0) willChangeDateToPositionMapping();
    addPendingChangeNotification(2);
    super::setScale(scale);
    invalidateMargins();
    didChangeSettings();
  });
}

double HBTimeScale::pointsPerSecond() { return scale() * scaleFactor(); }

double HBTimeScale::totalWidth() { return totalWidthWithTimeMapPointsPerSecond(timeMap(), pointsPerSecond()); }

double HBTimeScale::totalWidthWithTimeMapPointsPerSecond(const ProtoRef<HBTimeMapping>& timeMap,
                                                         double pointsPerSecond) {
  return timeMap->netTimeIntervalBetweenDateAndDate(startDate(), endDate()) * pointsPerSecond + startMargin_ +
         endMargin_;
}

// MARK: Dates and positions

double HBTimeScale::origin() {
  if (origin_ == HBTimeScaleUnsetOrigin) requestTimeRange();
  return origin_;
}

void HBTimeScale::resetOrigin() {
  if (startDate_) origin_ = startDate_->timeIntervalSinceReferenceDate();
}

double HBTimeScale::dateToPos(const Ref<NSDate>& date) {
  const ProtoRef<HBTimeMapping> map = timeMap();
  return dateToPosTimeMapPointsPerSecond(date, map, HBTimeScaleBase::scale() * scaleFactor_);
}

double HBTimeScale::dateToPosScale(const Ref<NSDate>& date, double scale) {
  const ProtoRef<HBTimeMapping> map = timeMap();
  return dateToPosTimeMapPointsPerSecond(date, map, scale * scaleFactor_);
}

double HBTimeScale::dateToPosTimeMapPointsPerSecond(const Ref<NSDate>& date, const ProtoRef<HBTimeMapping>& timeMap,
                                                    double pointsPerSecond) {
  if (!date || !timeMap) return OVNilPosition;
  const double interval = timeMap->netTimeIntervalBetweenTimeAndTime(origin(), date->timeIntervalSinceReferenceDate());
  if (std::isnan(interval)) return OVNilPosition;
  return interval * pointsPerSecond;
}

double HBTimeScale::distanceBetweenDateAndDate(const Ref<NSDate>& date1, const Ref<NSDate>& date2) {
  const double interval = timeMap()->netTimeIntervalBetweenDateAndDate(date1, date2);
  if (std::isnan(interval)) return OVNilPosition;
  return interval * pointsPerSecond();
}

Ref<NSDate> HBTimeScale::posToDatePreferEndDate(double position, bool preferEndDate) {
  const ProtoRef<HBTimeMapping> map = timeMap();
  const double time =
      map->timeWithNetTimeIntervalSinceTimeRightAssociative(position / pointsPerSecond(), origin(), preferEndDate);
  if (std::isnan(time)) return nullptr;
  return NSDate::dateWithTimeIntervalSinceReferenceDate(time);
}

// MARK: Snapping

Ref<NSDate> HBTimeScale::dateBySnappingDateWithCoarsenessPreferLaterDate(const Ref<NSDate>& date, int64_t coarseness,
                                                                         bool preferLaterDate) {
  const Ref<HBTimeScaleTier> tier = primaryTier();
  const Ref<HBTimeScaleSnappingInfo> info =
      tier->unit()->snappingInfoForClusterSizeCoarseness(tier->clusterSize(), coarseness);
  return dateByRoundingDateToUnitWithClusterSizePreferLaterDate(date, info->unit(), int64_t(info->clusterSize()),
                                                                preferLaterDate);
}

Ref<NSDate> HBTimeScale::dateByRoundingDateToUnitWithClusterSizePreferLaterDate(const Ref<NSDate>& date,
                                                                                const Ref<HBTimeScaleUnit>& unit,
                                                                                int64_t clusterSize,
                                                                                bool preferLaterDate) {
  const Ref<NSCalendar> calendar = locality() ? locality()->calendar() : nullptr;
  const ProtoRef<HBTimeMapping> map = timeMap();
  const Ref<NSDate> start = unit->dateByRoundingDateWithClusterSizeUsingCalendarRoundingDirection(date, clusterSize,
                                                                                                 calendar, 0);
  const Ref<NSDate> end = unit->dateByAddingToDateUsingCalendar(clusterSize, start, calendar);
  const double t0 = start->timeIntervalSinceReferenceDate();
  const double t1 = end->timeIntervalSinceReferenceDate();
  const double t = date->timeIntervalSinceReferenceDate();
  const double full = map->netTimeIntervalBetweenTimeAndTime(t0, t1);
  const double part = map->netTimeIntervalBetweenTimeAndTime(t0, t);
  double result;
  if (part >= full * 0.5) {
    result = map->nearestAvailableTimeAtTimeBackwardsIncludeIntervalEnds(t1, true, false);
    if (preferLaterDate && t >= result) result = map->nearestAvailableTimeAtTimeBackwardsIncludeIntervalEnds(t1, false, false);
  } else {
    result = map->nearestAvailableTimeAtTimeBackwardsIncludeIntervalEnds(t0, false, false);
    if (!preferLaterDate && result >= t) result = map->nearestAvailableTimeAtTimeBackwardsIncludeIntervalEnds(t0, true, false);
  }
  return NSDate::dateWithTimeIntervalSinceReferenceDate(result);
}
