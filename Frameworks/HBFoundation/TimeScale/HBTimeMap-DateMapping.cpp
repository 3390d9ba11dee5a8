// HBTimeMap(DateMapping) and HBTimeMap(Contouring): the queries on dates, and net time shaped
// by a contour map.
#include "HBFoundation/TimeScale/HBTimeMap.h"

#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSException.h"

#include <limits>

namespace {

// A nil date has no time; NaN makes every query answer NaN.
double timeOfDate(const Ref<NSDate>& date) {
  return date ? date->timeIntervalSinceReferenceDate() : std::numeric_limits<double>::quiet_NaN();
}

Ref<NSDate> dateOfTime(double time) { return NSDate::dateWithTimeIntervalSinceReferenceDate(time); }

}  // namespace

// MARK: HBTimeMap(DateMapping)

Ref<NSDate> HBTimeMap::dateWithNetTimeIntervalSinceDateRightAssociative(double interval, const Ref<NSDate>& since,
                                                                        bool rightAssociative) {
  return dateOfTime(timeWithNetTimeIntervalSinceTimeRightAssociative(interval, timeOfDate(since), rightAssociative));
}

Ref<NSDate> HBTimeMap::dateWithNetTimeIntervalSinceDate(double interval, const Ref<NSDate>& since) {
  return dateOfTime(timeWithNetTimeIntervalSinceTime(interval, timeOfDate(since)));
}

double HBTimeMap::netTimeIntervalBetweenDateAndDate(const Ref<NSDate>& date1, const Ref<NSDate>& date2) {
  return netTimeIntervalBetweenTimeAndTime(timeOfDate(date1), timeOfDate(date2));
}

Ref<NSDate> HBTimeMap::nearestAvailableDateAtDateBackwardsIncludeIntervalEnds(const Ref<NSDate>& date, bool backwards,
                                                                              bool includeIntervalEnds) {
  return dateOfTime(nearestAvailableTimeAtTimeBackwardsIncludeIntervalEnds(timeOfDate(date), backwards,
                                                                          includeIntervalEnds));
}

bool HBTimeMap::isAvailableAtDateBackwardsIncludeIntervalEnds(const Ref<NSDate>& date, bool backwards,
                                                              bool includeIntervalEnds) {
  return isAvailableAtTimeBackwardsIncludeIntervalEnds(timeOfDate(date), backwards, includeIntervalEnds);
}

Ref<NSDate> HBTimeMap::dateWithNetTimeIntervalSinceDateContour(double interval, const Ref<NSDate>& since,
                                                               const Ref<HBTimeMap>& contour) {
  return dateOfTime(timeWithNetTimeIntervalSinceTimeContour(interval, timeOfDate(since), contour));
}

double HBTimeMap::netTimeIntervalBetweenDateAndDateContourContourStartDateNormalizedContourEndDate(
    const Ref<NSDate>& date1, const Ref<NSDate>& date2, const Ref<HBTimeMap>& contour,
    const Ref<NSDate>& contourStartDate, const Ref<NSDate>& normalizedContourEndDate) {
  const double end = normalizedContourEndDate ? normalizedContourEndDate->timeIntervalSinceReferenceDate() : 0;
  return netTimeIntervalBetweenTimeAndTimeContourContourStartTimeNormalizedContourEndTime(
      timeOfDate(date1), timeOfDate(date2), contour, timeOfDate(contourStartDate), end);
}

// MARK: HBTimeMap(Contouring)

double HBTimeMap::timeWithNetTimeIntervalSinceTimeContour(double interval, double since, const Ref<HBTimeMap>& contour) {
  HBAssert(contour, "contouring needs a contour map");
  if (contour->isNormalized()) {
    const double contourNetTime = contour->netTimeIntervalBetweenTimeAndTime(0, 1);
    return timeWithNetTimeIntervalSinceTime(interval / contourNetTime, since);
  }
  return timeWithNetTimeIntervalSinceTime(contour->timeWithNetTimeIntervalSinceTime(interval, 0), since);
}

double HBTimeMap::netTimeIntervalBetweenTimeAndTimeContourContourStartTimeNormalizedContourEndTime(
    double time1, double time2, const Ref<HBTimeMap>& contour, double contourStartTime,
    double normalizedContourEndTime) {
  HBAssert(contour, "contouring needs a contour map");
  const double scale =
      contour->isNormalized() ? netTimeIntervalBetweenTimeAndTime(contourStartTime, normalizedContourEndTime) : 1;
  const double a = netTimeIntervalBetweenTimeAndTime(contourStartTime, time1);
  const double b = netTimeIntervalBetweenTimeAndTime(contourStartTime, time2);
  return contour->netTimeIntervalBetweenTimeAndTime(a / scale, b / scale) * scale;
}
