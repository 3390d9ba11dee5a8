// HBTimeMap: availability over time as a step function, loaded on demand from data sources.
#pragma once

#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/NSObject.h"
#include "HBFoundation/TimeScale/HBTimeMapBatch.h"
#include "HBFoundation/TimeScale/HBTimeMapping.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <vector>

class NSNotification;

HB_STRING_CONSTANT(HBTimeMapWillFlushNotification, "HBTimeMapWillFlush");  // object: the map
// Posted (object: the map) before the map switches to its fallback availability because a
// limit was exceeded; observers run before anything changes and may copy the map.
HB_STRING_CONSTANT(HBTimeMapWillUseFallbackAvailabilityNotification, "HBTimeMapWillUseFallbackAvailability");

// One step of a map's cache.
struct HBTimeMapEntry {
  double time;          // start of the step
  double availability;  // holds from time until the next entry's time
  double netTime;       // net time at time, relative to the first entry appended since the last flush
};
static_assert(sizeof(HBTimeMapEntry) == 24);

// A map holds a cache of entries, ascending by time, that it fills a batch at a time from its
// data sources (mixing several by mixMode), or, without data sources, only the entries it was
// made with (a static map). Invariants of the cache:
//  (1) time strictly ascends;
//  (2) for consecutive entries e, f: f.netTime = e.netTime + (f.time - e.time) * e.availability;
//  (3) the last entry marks how far the cache reaches; a last entry at the distant future (a
//      first at the distant past) closes the map in that direction until the next flush.
//
// States: empty (range undetermined: earliestTime and latestTime both the distant past) ->
// loaded [first query: validateTimeRange, appendBatch] -> grows at either end [appendBatch,
// prependBatch] -> closed at an end [closure checks] -> empty again [flush]. A static map never
// loads: what its entries do not cover answers NaN.
//
// One thread (in practice the main queue); notifications are posted synchronously. The map
// observes HBTimeMapDataSourceDidUpdateNotification of each source and flushes on it. Sources
// are held strongly, or weakly when made from an HBWeakSet; a weakly held source that died
// still counts, and loading from it raises NSInternalInconsistencyException.
class HBTimeMap : public NSObject, virtual public HBTimeMapping, virtual public HBTimeMapDataSource {
  HB_OBJECT(HBTimeMap, NSObject)
public:
  // Shared for the process, made once: availability 1 over [distant past, distant future],
  // and availability 0 everywhere.
  static Ref<HBTimeMap> alwaysAvailableTimeMap();
  static Ref<HBTimeMap> neverAvailableTimeMap();
  // A static map: availability from start to end, closed with availability 0 before and after.
  static Ref<HBTimeMap> timeMapWithFixedAvailabilityFromDateToDate(double availability, const Ref<NSDate>& startDate,
                                                                   const Ref<NSDate>& endDate);

  Ref<HBTimeMap> init();  // empty, default limits, no sources
  // Sources adopt HBTimeMapDataSource. An empty or nil set answers neverAvailableTimeMap.
  Ref<HBTimeMap> initWithDataSourcesMixMode(const Ref<NSSet>& dataSources, uint32_t mixMode);
  // One source, in an NSSet when retained, in an HBWeakSet otherwise.
  Ref<HBTimeMap> initWithDataSourceRetainDataSource(const Id& dataSource, bool retainDataSource);
  // A static map of the batch's steps over its range.
  Ref<HBTimeMap> initWithBatch(const Ref<HBTimeMapBatch>& batch);
  // Takes over the other map's entries, leaving it empty with its range undetermined. The new
  // map is static with every limit and the fallback 0, its range narrowed to the entries.
  Ref<HBTimeMap> initStaticExtractingFrom(const Ref<HBTimeMap>& timeMap);
  // A new map with the same sources, mode, settings, range and entries, sharing the extracted
  // static map. A static map gets a static copy.
  Ref<HBTimeMap> createCopy();

  // MARK: HBCoreTimeMapping
  // Times outside [distant past, distant future] and NaN answer NaN.
  double netTimeIntervalBetweenTimeAndTime(double time1, double time2) override;
  double timeWithNetTimeIntervalSinceTimeRightAssociative(double interval, double since,
                                                          bool rightAssociative) override;
  double timeWithNetTimeIntervalSinceTime(double interval, double since) override;
  double nearestAvailableTimeAtTimeBackwardsIncludeIntervalEnds(double time, bool backwards,
                                                                bool includeIntervalEnds) override;
  bool isAvailableAtTimeBackwardsIncludeIntervalEnds(double time, bool backwards, bool includeIntervalEnds);

  Ref<NSSet> dataSources() override;
  uint32_t mixMode() override { return mixMode_; }
  double fallbackAvailability() override { return fallbackAvailability_; }
  void setFallbackAvailability(double availability) { fallbackAvailability_ = availability; }
  double earliestTime() override;  // determines the range first
  double latestTime() override;
  bool isFlushing() override { return _flushLevel != 0; }
  ProtoRef<HBCoreTimeMapping> timeMapImplementation() override { return ProtoRef<HBCoreTimeMapping>(this); }
  // The kept static extract, or a new one that takes the cache over (the map starts empty and
  // loads again). A static map is its own extract: it could not load its entries back.
  ProtoRef<HBTimeMapping> extractCacheAsStaticTimeMap() override;

  double minimumBatchTimeInterval() const { return minimumBatchTimeInterval_; }
  void setMinimumBatchTimeInterval(double interval) { minimumBatchTimeInterval_ = interval; }
  uint64_t maximumEntryCount() const { return maximumEntryCount_; }  // 0: no limit
  void setMaximumEntryCount(uint64_t count) { maximumEntryCount_ = count; }
  double maximumUnavailabilityInterval() const { return maximumUnavailabilityInterval_; }  // <= 0: off
  void setMaximumUnavailabilityInterval(double interval) { maximumUnavailabilityInterval_ = interval; }
  // No sources, at least one entry, range exactly [0, 1]: a contour.
  bool isNormalized() const;

  // Drops the cache, tells HBTimeMapWillFlushNotification before and
  // HBTimeMapDataSourceDidUpdateNotification after. Nested flushes (from observers) do nothing;
  // so does a flush while the range is undetermined, and a flush of a static map, which could
  // not load its entries back.
  void flush();
  void dataSourceDidUpdate(Ref<NSNotification> notification);  // flush

  // MARK: HBTimeMapDataSource (a map is the source of maps built on it)
  // Adds the availability in force at the batch's start and each change up to its end; nothing
  // when the entries cannot be loaded.
  void timeMapNeedsBatch(const Ref<HBTimeMap>& timeMap, const Ref<HBTimeMapBatch>& batch) override;
  void getTimeRangeForTimeMapEarliestTimeLatestTime(const Ref<HBTimeMap>& timeMap, double& earliestTime,
                                                    double& latestTime) override;

  // MARK: HBTimeMap(DateMapping)
  Ref<NSDate> dateWithNetTimeIntervalSinceDateRightAssociative(double interval, const Ref<NSDate>& since,
                                                               bool rightAssociative) override;
  Ref<NSDate> dateWithNetTimeIntervalSinceDate(double interval, const Ref<NSDate>& since) override;
  double netTimeIntervalBetweenDateAndDate(const Ref<NSDate>& date1, const Ref<NSDate>& date2) override;
  Ref<NSDate> nearestAvailableDateAtDateBackwardsIncludeIntervalEnds(const Ref<NSDate>& date, bool backwards,
                                                                     bool includeIntervalEnds) override;
  bool isAvailableAtDateBackwardsIncludeIntervalEnds(const Ref<NSDate>& date, bool backwards, bool includeIntervalEnds);
  Ref<NSDate> dateWithNetTimeIntervalSinceDateContour(double interval, const Ref<NSDate>& since,
                                                      const Ref<HBTimeMap>& contour);
  // A nil normalized contour end date counts as time 0.
  double netTimeIntervalBetweenDateAndDateContourContourStartDateNormalizedContourEndDate(
      const Ref<NSDate>& date1, const Ref<NSDate>& date2, const Ref<HBTimeMap>& contour,
      const Ref<NSDate>& contourStartDate, const Ref<NSDate>& normalizedContourEndDate);

  // MARK: HBTimeMap(Contouring)
  // The contour shapes how net time is used: a normalized contour scales the interval by its
  // own net time over [0, 1]; any other maps the interval through its own net time from 0.
  double timeWithNetTimeIntervalSinceTimeContour(double interval, double since, const Ref<HBTimeMap>& contour);
  double netTimeIntervalBetweenTimeAndTimeContourContourStartTimeNormalizedContourEndTime(
      double time1, double time2, const Ref<HBTimeMap>& contour, double contourStartTime,
      double normalizedContourEndTime);

  // MARK: Diagnostics
  QString mixModeName() const;  // "none", "mult", "add", "min", "max"
  QString description() const override;
  QString entriesDescription() const;  // "\n<index>, <date>: <availability>, <net time>" per entry

  // MARK: Internals (the time-scale wrapper runs the closure checks on a copy)
  void checkForForwardClosure();
  void checkForBackwardClosure();
  bool hasEntryForTime(double time) const;
  bool hasEntryForTimeInterval(double netTime) const;
  const std::deque<HBTimeMapEntry>& entries() const { return _entries; }

protected:
  HBTimeMap() = default;
  void dealloc() override;

private:
  // A data source, held strongly or weakly.
  struct SourceSlot {
    Id strong;
    WeakRef<NSObject> weak;
  };

  // Stores the sources and observes each live one.
  void adoptDataSources(const Ref<NSSet>& dataSources, std::vector<SourceSlot> sourceSlots, uint32_t mixMode);
  ProtoRef<HBTimeMapDataSource> dataSourceAtIndex(size_t index) const;  // raises when it died
  [[noreturn]] void raiseForDeletedDataSource() const;
  bool hasDataSources() const { return !sources_.empty(); }

  void validateTimeRange();
  Ref<HBTimeMapBatch> batchFromTimeToTime(double startTime, double endTime);
  void appendBatch(const Ref<HBTimeMapBatch>& batch);
  void prependBatch(const Ref<HBTimeMapBatch>& batch);
  // Forward: the last and second-last entries; backward: the first and second.
  void switchToFallbackAvailabilityForward(bool forward);
  // 0 when the cache covers the span (or the net time), 1 when entries are missing and there is
  // no data source to load them from.
  int ensureEntriesBetweenTimeAndTime(double time1, double time2);
  int ensureEntryForTimeInterval(double netTime);
  size_t entryForTime(double time) const;  // index of the entry in force (the first before it)
  size_t entryForNetTimeIntervalRightAssociative(double netTime, bool rightAssociative) const;
  double netTimeAtTime(double time, size_t entryIndex) const;
  static QString timeToString(double time);

  std::deque<HBTimeMapEntry> _entries;
  Ref<HBTimeMap> _extractedStaticTimeMap;  // kept until the next flush
  uint32_t _flushLevel = 0;

  uint32_t mixMode_ = 0;
  double earliestTime_ = HBTimeMapDistantPastTime;  // both the distant past: range undetermined
  double latestTime_ = HBTimeMapDistantPastTime;
  Ref<NSSet> dataSources_;          // as given (copied); nil for a static map
  std::vector<SourceSlot> sources_;  // the same sources, for loading
  double minimumBatchTimeInterval_ = 5184000;         // 60 days
  uint64_t maximumEntryCount_ = 200000;
  double maximumUnavailabilityInterval_ = 31449600;  // 364 days
  double fallbackAvailability_ = 0;
};
