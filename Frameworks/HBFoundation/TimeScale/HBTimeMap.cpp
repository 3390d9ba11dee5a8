// HBTimeMap: the cache of entries, loading batches from the sources, closure and fallback, the
// queries in seconds, flushing and the diagnostics texts.
#include "HBFoundation/TimeScale/HBTimeMap.h"

#include "HBFoundation/Collections/HBWeakSet.h"
#include "HBFoundation/Diagnostics/HBRunTimeSituation.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSException.h"
#include "HBFoundation/Platform/Foundation/NSFormat.h"
#include "HBFoundation/Platform/Foundation/NSLog.h"
#include "HBFoundation/Platform/Foundation/NSNotification.h"
#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include <algorithm>
#include <cmath>
#include <limits>

HB_PROTOCOL(HBCoreTimeMapping, "HBCoreTimeMapping");
HB_PROTOCOL(HBTimeMapping, "HBTimeMapping", HBCoreTimeMapping::protocolObject());
HB_PROTOCOL(HBTimeMapDataSource, "HBTimeMapDataSource");

HB_IMPLEMENT_CLASS(HBTimeMap, NSObject) {
  HB_METHOD(b, "flush", HBTimeMap, flush);
  HB_METHOD(b, "dataSourceDidUpdate:", HBTimeMap, dataSourceDidUpdate);
  b.property("dataSources", &HBTimeMap::dataSources);
  b.property("mixMode", &HBTimeMap::mixMode);
  b.property("fallbackAvailability", &HBTimeMap::fallbackAvailability, &HBTimeMap::setFallbackAvailability);
  b.property("earliestTime", &HBTimeMap::earliestTime);
  b.property("latestTime", &HBTimeMap::latestTime);
  b.property("isFlushing", &HBTimeMap::isFlushing);
  b.property("isNormalized", &HBTimeMap::isNormalized);
  b.property("minimumBatchTimeInterval", &HBTimeMap::minimumBatchTimeInterval, &HBTimeMap::setMinimumBatchTimeInterval);
  b.property("maximumEntryCount", &HBTimeMap::maximumEntryCount, &HBTimeMap::setMaximumEntryCount);
  b.property("maximumUnavailabilityInterval", &HBTimeMap::maximumUnavailabilityInterval,
             &HBTimeMap::setMaximumUnavailabilityInterval);
  b.adopts(HBTimeMapping::protocolObject());
  b.adopts(HBTimeMapDataSource::protocolObject());
}

namespace {

constexpr double kPast = HBTimeMapDistantPastTime;
constexpr double kFuture = HBTimeMapDistantFutureTime;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// False for NaN too: no query may start a load outside the closed range of the cache.
bool isValidTime(double time) { return time >= kPast && time <= kFuture; }

// A source adds its steps in ascending time order. A step that goes back in time would break
// the ascending order of the cache when the batch is prepended, and the cursors of mixing; it
// is dropped, as appending drops steps before the end of the cache. The batch itself when all
// steps ascend.
Ref<HBTimeMapBatch> batchWithAscendingSteps(const Ref<HBTimeMapBatch>& batch) {
  const std::vector<HBTimeMapBatchEntry>& steps = batch->entries();
  const auto descends = [](const HBTimeMapBatchEntry& a, const HBTimeMapBatchEntry& b) { return b.time <= a.time; };
  if (std::adjacent_find(steps.begin(), steps.end(), descends) == steps.end()) return batch;
  const Ref<HBTimeMapBatch> kept = HBTimeMapBatch::alloc()->initWithStartTimeEndTime(batch->startTime(), batch->endTime());
  double reached = -std::numeric_limits<double>::infinity();
  for (const HBTimeMapBatchEntry& step : steps) {
    if (step.time < reached) continue;
    kept->addAvailabilityForStartTime(step.availability, step.time);
    reached = step.time;
  }
  return kept;
}

}  // namespace

// MARK: Making maps

Ref<HBTimeMap> HBTimeMap::alwaysAvailableTimeMap() {
  static HBTimeMap* const shared = [] {
    Ref<HBTimeMap> map = HBTimeMap::alloc()->init();
    map->earliestTime_ = kPast;
    map->latestTime_ = kFuture;
    map->_entries = {{kPast, 1, 0}, {kFuture, 0, kFuture - kPast}};
    return map.detach();
  }();
  return shared;
}

Ref<HBTimeMap> HBTimeMap::neverAvailableTimeMap() {
  static HBTimeMap* const shared = [] {
    Ref<HBTimeMap> map = HBTimeMap::alloc()->init();
    map->earliestTime_ = kPast;
    map->latestTime_ = kFuture;
    map->_entries = {{kPast, 0, 0}, {kFuture, 0, 0}};
    return map.detach();
  }();
  return shared;
}

Ref<HBTimeMap> HBTimeMap::timeMapWithFixedAvailabilityFromDateToDate(double availability, const Ref<NSDate>& startDate,
                                                                     const Ref<NSDate>& endDate) {
  HBAssert(startDate && endDate, "a fixed availability needs its start and end date");
  const double start = startDate->timeIntervalSinceReferenceDate();
  const double end = endDate->timeIntervalSinceReferenceDate();
  const Ref<HBTimeMapBatch> batch = HBTimeMapBatch::alloc()->initWithStartTimeEndTime(start, end);
  batch->addAvailabilityForStartTime(availability, start);
  batch->addAvailabilityForStartTime(0, end);
  return HBTimeMap::alloc()->initWithBatch(batch);
}

Ref<HBTimeMap> HBTimeMap::init() {
  if (!super::init()) return nullptr;
  return this;
}

Ref<HBTimeMap> HBTimeMap::initWithDataSourcesMixMode(const Ref<NSSet>& dataSources, uint32_t mixMode) {
  if (!dataSources || dataSources->count() == 0) return neverAvailableTimeMap();
  if (!init()) return nullptr;
  const Ref<NSSet> copied = dataSources->copy().as<NSSet>();
  const bool weak = bool(copied.as<HBWeakSet>());
  std::vector<SourceSlot> sourceSlots;
  copied->enumerateObjectsUsingBlock([&](const Id& source, bool&) {
    HBAssert(dynamic_cast<HBTimeMapDataSource*>(source.get()), "a time map's source adopts HBTimeMapDataSource");
    sourceSlots.push_back(weak ? SourceSlot{nullptr, WeakRef<NSObject>(source)} : SourceSlot{source, nullptr});
  });
  adoptDataSources(copied, std::move(sourceSlots), mixMode);
  return this;
}

Ref<HBTimeMap> HBTimeMap::initWithDataSourceRetainDataSource(const Id& dataSource, bool retainDataSource) {
  HBAssert(dataSource, "a time map's source is not nil");
  const Ref<NSSet> set = retainDataSource ? NSSet::setWithObject(dataSource) : Ref<NSSet>(HBWeakSet::setWithObject(dataSource));
  return initWithDataSourcesMixMode(set, 0);
}

Ref<HBTimeMap> HBTimeMap::initWithBatch(const Ref<HBTimeMapBatch>& batch) {
  HBAssert(batch, "a static time map needs its batch");
  if (!init()) return nullptr;
  earliestTime_ = batch->startTime();
  latestTime_ = batch->endTime();
  appendBatch(batch);
  return this;
}

Ref<HBTimeMap> HBTimeMap::initStaticExtractingFrom(const Ref<HBTimeMap>& timeMap) {
  HBAssert(timeMap, "extracting needs a map");
  if (!super::init()) return nullptr;
  minimumBatchTimeInterval_ = 0;
  maximumEntryCount_ = 0;
  maximumUnavailabilityInterval_ = 0;
  fallbackAvailability_ = 0;
  const double earliest = timeMap->earliestTime_, latest = timeMap->latestTime_;
  _entries.swap(timeMap->_entries);
  timeMap->earliestTime_ = kPast;
  timeMap->latestTime_ = kPast;
  if (_entries.empty()) {
    earliestTime_ = kFuture;
    latestTime_ = kPast;
  } else {
    earliestTime_ = std::max(_entries.front().time, earliest);
    latestTime_ = std::min(_entries.back().time, latest);
  }
  return this;
}

Ref<HBTimeMap> HBTimeMap::createCopy() {
  // Not through initWithDataSourcesMixMode: for no sources it answers the shared
  // never-available map, which a copy must not change; and the slots keep sources that died.
  const Ref<HBTimeMap> copy = HBTimeMap::alloc()->init();
  if (hasDataSources()) copy->adoptDataSources(dataSources_, sources_, mixMode_);
  copy->minimumBatchTimeInterval_ = minimumBatchTimeInterval_;
  copy->maximumEntryCount_ = maximumEntryCount_;
  copy->earliestTime_ = earliestTime_;
  copy->latestTime_ = latestTime_;
  copy->maximumUnavailabilityInterval_ = maximumUnavailabilityInterval_;
  copy->fallbackAvailability_ = fallbackAvailability_;
  copy->_entries = _entries;
  copy->_extractedStaticTimeMap = _extractedStaticTimeMap;
  return copy;
}

void HBTimeMap::adoptDataSources(const Ref<NSSet>& dataSources, std::vector<SourceSlot> sourceSlots, uint32_t mixMode) {
  dataSources_ = dataSources;
  sources_ = std::move(sourceSlots);
  mixMode_ = mixMode;
  const Ref<NSNotificationCenter> center = NSNotificationCenter::defaultCenter();
  for (const SourceSlot& slot : sources_) {
    const Id source = slot.strong ? slot.strong : slot.weak.lock();
    // A dead source must not be observed: a nil object would match every sender.
    if (!source) continue;
    center->addObserverMemberNameObject(this, &HBTimeMap::dataSourceDidUpdate, HBTimeMapDataSourceDidUpdateNotification,
                                        source);
  }
}

void HBTimeMap::dealloc() {
  if (hasDataSources()) NSNotificationCenter::defaultCenter()->removeObserver(Id(this));
  super::dealloc();
}

ProtoRef<HBTimeMapping> HBTimeMap::extractCacheAsStaticTimeMap() {
  if (!hasDataSources()) return ProtoRef<HBTimeMapping>(this);
  if (!_extractedStaticTimeMap) _extractedStaticTimeMap = HBTimeMap::alloc()->initStaticExtractingFrom(this);
  return ProtoRef<HBTimeMapping>(_extractedStaticTimeMap);
}

// MARK: Sources and the time range

ProtoRef<HBTimeMapDataSource> HBTimeMap::dataSourceAtIndex(size_t index) const {
  const SourceSlot& slot = sources_[index];
  const Id source = slot.strong ? slot.strong : slot.weak.lock();
  if (!source) raiseForDeletedDataSource();
  return ProtoRef<HBTimeMapDataSource>(source);
}

void HBTimeMap::raiseForDeletedDataSource() const {
  NSException::raise(NSInternalInconsistencyException, u"Attempt to use timemap after a data source was deleted."_qs);
}

void HBTimeMap::validateTimeRange() {
  if (earliestTime_ != kPast || latestTime_ != kPast) return;
  const bool intersect = mixMode_ == HBTimeMapMixModeMultiply || mixMode_ == HBTimeMapMixModeMinimum;
  for (size_t i = 0; i < sources_.size(); ++i) {
    double earliest = kPast, latest = kFuture;
    dataSourceAtIndex(i)->getTimeRangeForTimeMapEarliestTimeLatestTime(this, earliest, latest);
    if (i == 0) {
      earliestTime_ = earliest;
      latestTime_ = latest;
    } else if (intersect) {
      earliestTime_ = std::max(earliestTime_, earliest);
      latestTime_ = std::min(latestTime_, latest);
    } else {
      earliestTime_ = std::min(earliestTime_, earliest);
      latestTime_ = std::max(latestTime_, latest);
    }
  }
}

Ref<NSSet> HBTimeMap::dataSources() { return dataSources_; }

double HBTimeMap::earliestTime() {
  validateTimeRange();
  return earliestTime_;
}

double HBTimeMap::latestTime() {
  validateTimeRange();
  return latestTime_;
}

bool HBTimeMap::isNormalized() const {
  return !hasDataSources() && !_entries.empty() && earliestTime_ == 0 && latestTime_ == 1;
}

// MARK: Loading

Ref<HBTimeMapBatch> HBTimeMap::batchFromTimeToTime(double startTime, double endTime) {
  Ref<HBTimeMapBatch> batch;
  if (sources_.size() == 1) {
    batch = HBTimeMapBatch::alloc()->initWithStartTimeEndTime(startTime, endTime);
    dataSourceAtIndex(0)->timeMapNeedsBatch(this, batch);
    batch = batchWithAscendingSteps(batch);
  } else {
    std::vector<Ref<HBTimeMapBatch>> batches;
    batches.reserve(sources_.size());
    for (size_t i = 0; i < sources_.size(); ++i) {
      Ref<HBTimeMapBatch> sourceBatch = HBTimeMapBatch::alloc()->initWithStartTimeEndTime(startTime, endTime);
      dataSourceAtIndex(i)->timeMapNeedsBatch(this, sourceBatch);
      sourceBatch = batchWithAscendingSteps(sourceBatch);
      sourceBatch->closeBatch();
      batches.push_back(sourceBatch);
    }
    batch = HBTimeMapBatch::batchByMixingBatchesWithMode(batches, mixMode_);
  }
  batch->closeBatch();
  return batch;
}

void HBTimeMap::appendBatch(const Ref<HBTimeMapBatch>& batch) {
  const std::vector<HBTimeMapBatchEntry>& steps = batch->entries();
  if (steps.empty()) return;
  const bool wasEmpty = _entries.empty();
  size_t i = 0;
  if (wasEmpty) {
    validateTimeRange();
    _entries.push_back({steps[0].time, steps[0].availability, 0});
    i = 1;
  }
  for (; i < steps.size(); ++i) {
    const HBTimeMapBatchEntry& step = steps[i];
    // A source that strays before the end of the cache would break the ascending order.
    if (step.time < _entries.back().time) continue;
    if (step.time == _entries.back().time) {
      if (_entries.size() == 1) {  // nothing before it to carry the net time: change in place
        _entries.back().availability = step.availability;
        continue;
      }
      _entries.pop_back();
    }
    const size_t count = _entries.size();
    if (count >= 2 && _entries[count - 1].availability == _entries[count - 2].availability) _entries.pop_back();
    const HBTimeMapEntry& last = _entries.back();
    _entries.push_back({step.time, step.availability, (step.time - last.time) * last.availability + last.netTime});
  }
  checkForForwardClosure();
  if (wasEmpty) checkForBackwardClosure();
}

void HBTimeMap::prependBatch(const Ref<HBTimeMapBatch>& batch) {
  const std::vector<HBTimeMapBatchEntry>& steps = batch->entries();
  if (_entries.empty()) {
    appendBatch(batch);
    return;
  }
  for (size_t i = steps.size(); i-- > 0;) {
    const HBTimeMapBatchEntry& step = steps[i];
    // Steps at or after the first entry are already in the cache (or stray beyond the batch).
    if (step.time >= _entries.front().time) continue;
    if (_entries.size() >= 2 && step.availability == _entries.front().availability) _entries.pop_front();
    const HBTimeMapEntry& first = _entries.front();
    _entries.push_front({step.time, step.availability, (step.time - first.time) * step.availability + first.netTime});
  }
  checkForBackwardClosure();
}

void HBTimeMap::checkForForwardClosure() {
  if (_entries.empty()) return;
  const size_t count = _entries.size();
  HBTimeMapEntry& last = _entries.back();
  if (last.time >= latestTime_) {
    // The cache has reached the end of the sources' range.
    if (count >= 2 && _entries[count - 2].availability == 0) {
      last.time = kFuture;  // the final unavailability lasts for ever
    } else if (latestTime_ != kFuture) {
      // Nothing is available beyond the range; the last entry's own availability would
      // otherwise climb past the closing entry's net time and break invariant (2).
      last.availability = 0;
      _entries.push_back({kFuture, 0, last.netTime});
    } else {
      last.availability = 0;
    }
    return;
  }
  if (count < 2) return;
  const HBTimeMapEntry& previous = _entries[count - 2];
  if (maximumUnavailabilityInterval_ > 0 && last.availability == 0 && previous.availability == 0 &&
      last.time - previous.time > maximumUnavailabilityInterval_) {
    switchToFallbackAvailabilityForward(true);
    return;
  }
  if (maximumEntryCount_ != 0 && count > maximumEntryCount_) switchToFallbackAvailabilityForward(true);
}

void HBTimeMap::checkForBackwardClosure() {
  if (_entries.empty()) return;
  const size_t count = _entries.size();
  HBTimeMapEntry& first = _entries.front();
  if (earliestTime_ >= first.time) {
    if (first.availability == 0) {
      first.time = kPast;
    } else if (earliestTime_ > kPast) {
      const double netTime = first.netTime;
      _entries.push_front({kPast, 0, netTime});
    }
    return;
  }
  if (count < 2) return;
  const HBTimeMapEntry& second = _entries[1];
  if (maximumUnavailabilityInterval_ > 0 && first.availability == 0 &&
      second.time - first.time > maximumUnavailabilityInterval_) {
    switchToFallbackAvailabilityForward(false);
    return;
  }
  if (maximumEntryCount_ != 0 && count > maximumEntryCount_) switchToFallbackAvailabilityForward(false);
}

void HBTimeMap::switchToFallbackAvailabilityForward(bool forward) {
  const Ref<HBTimeMap> keepAlive(this);
  // Before anything changes: an observer may copy the map as it is now.
  NSNotificationCenter::defaultCenter()->postNotificationNameObject(HBTimeMapWillUseFallbackAvailabilityNotification,
                                                                    Id(this));
  if (!isRunningTests()) {
    NSLog(u"Switching %@ to fallback availability because limits have been exceeded."_qs, description());
  }
  // An observer may have flushed the map; then there is nothing left to close.
  const size_t count = _entries.size();
  if (count < 2) return;
  HBTimeMapEntry& outmost = forward ? _entries[count - 1] : _entries[0];
  HBTimeMapEntry& secondOutmost = forward ? _entries[count - 2] : _entries[1];
  double x;
  if (forward) {
    outmost.time = kFuture;
    secondOutmost.availability = fallbackAvailability_;
    x = kFuture;
  } else {
    outmost.time = kPast;
    x = kPast;
  }
  outmost.availability = fallbackAvailability_;
  outmost.netTime = (x - secondOutmost.time) * fallbackAvailability_ + secondOutmost.netTime;
}

int HBTimeMap::ensureEntriesBetweenTimeAndTime(double time1, double time2) {
  const double low = std::min(time1, time2), high = std::max(time1, time2);
  if (_entries.empty()) {
    if (!hasDataSources()) return 1;
    appendBatch(batchFromTimeToTime(low, low + minimumBatchTimeInterval_));
    if (_entries.empty()) return 1;
  }
  if (low < _entries.front().time) {
    if (!hasDataSources()) return 1;
    prependBatch(batchFromTimeToTime(low - minimumBatchTimeInterval_, _entries.front().time));
    if (_entries.empty()) return 1;
  }
  if (_entries.back().time < high) {
    if (!hasDataSources()) return 1;
    appendBatch(batchFromTimeToTime(_entries.back().time, high + minimumBatchTimeInterval_));
    if (_entries.empty()) return 1;
  }
  return 0;
}

int HBTimeMap::ensureEntryForTimeInterval(double netTime) {
  if (_entries.empty()) return 1;
  while (netTime > _entries.back().netTime) {
    const double lastTime = _entries.back().time;
    if (lastTime == kFuture) return 0;  // closed
    if (!hasDataSources()) return 1;
    appendBatch(batchFromTimeToTime(lastTime, lastTime + minimumBatchTimeInterval_));
    if (_entries.empty()) return 1;
  }
  while (netTime < _entries.front().netTime) {
    const double firstTime = _entries.front().time;
    if (firstTime == kPast) return 0;  // closed
    if (!hasDataSources()) return 1;
    prependBatch(batchFromTimeToTime(firstTime - minimumBatchTimeInterval_, firstTime));
    if (_entries.empty()) return 1;
  }
  return 0;
}

// MARK: Finding entries

size_t HBTimeMap::entryForTime(double time) const {
  const auto after = std::upper_bound(_entries.begin(), _entries.end(), time,
                                      [](double t, const HBTimeMapEntry& entry) { return t < entry.time; });
  return after == _entries.begin() ? 0 : size_t(after - _entries.begin()) - 1;
}

size_t HBTimeMap::entryForNetTimeIntervalRightAssociative(double netTime, bool rightAssociative) const {
  // The probe steps just past (right) or just short of (left) the wanted net time, so that a
  // stretch without availability, where many entries share one net time, is passed or not.
  const double probe = rightAssociative ? netTime + 0.0009 : netTime - 0.0009;
  const auto after = std::upper_bound(_entries.begin(), _entries.end(), probe,
                                      [](double n, const HBTimeMapEntry& entry) { return n < entry.netTime; });
  size_t index = after == _entries.begin() ? 0 : size_t(after - _entries.begin()) - 1;
  if (!rightAssociative) {
    while (index > 0 && _entries[index - 1].netTime == probe) --index;
  }
  return index;
}

double HBTimeMap::netTimeAtTime(double time, size_t entryIndex) const {
  const HBTimeMapEntry& entry = _entries[entryIndex];
  return entry.netTime + entry.availability * (time - entry.time);
}

bool HBTimeMap::hasEntryForTime(double time) const {
  return !_entries.empty() && _entries.front().time <= time && time <= _entries.back().time;
}

bool HBTimeMap::hasEntryForTimeInterval(double netTime) const {
  return !_entries.empty() && (netTime >= _entries.front().netTime || _entries.front().time == kPast) &&
         (netTime <= _entries.back().netTime || _entries.back().time == kFuture);
}

// MARK: Queries

double HBTimeMap::netTimeIntervalBetweenTimeAndTime(double time1, double time2) {
  if (!isValidTime(time1) || !isValidTime(time2)) return kNaN;
  if (ensureEntriesBetweenTimeAndTime(time1, time2) != 0) return kNaN;
  const size_t i1 = entryForTime(time1), i2 = entryForTime(time2);
  const HBTimeMapEntry& e1 = _entries[i1];
  const HBTimeMapEntry& e2 = _entries[i2];
  // Differences of the parts, not of two whole net times: net times near the distant past or
  // future are large, and subtracting them would lose the seconds' fractions.
  if (i1 == i2) return e1.availability * (time2 - time1);
  return (e2.netTime - e1.netTime) + e2.availability * (time2 - e2.time) - e1.availability * (time1 - e1.time);
}

double HBTimeMap::timeWithNetTimeIntervalSinceTimeRightAssociative(double interval, double since,
                                                                   bool rightAssociative) {
  if (!isValidTime(since) || std::isnan(interval)) return kNaN;
  if (ensureEntriesBetweenTimeAndTime(since, since) != 0) return kNaN;
  const size_t sinceIndex = entryForTime(since);
  const double netTime = netTimeAtTime(since, sinceIndex) + interval;
  if (ensureEntryForTimeInterval(rightAssociative ? netTime + 0.001 : netTime - 0.001) != 0) return kNaN;
  const size_t index = entryForNetTimeIntervalRightAssociative(netTime, rightAssociative);
  const HBTimeMapEntry& entry = _entries[index];
  if (entry.availability == 0 || !(netTime - entry.netTime > 0)) return entry.time;
  double time = entry.time + (netTime - entry.netTime) / entry.availability;
  // The same value computed from the starting time keeps its fractions of a second when the
  // net times are large. Loading never renumbers entries already present, only adds around them,
  // so compare by time.
  if (entry.time <= since && (index + 1 == _entries.size() || since < _entries[index + 1].time)) {
    time = since + interval / entry.availability;
  }
  if (index + 1 < _entries.size()) time = std::min(time, _entries[index + 1].time);
  return time;
}

double HBTimeMap::timeWithNetTimeIntervalSinceTime(double interval, double since) {
  if (interval == 0) return since;
  return timeWithNetTimeIntervalSinceTimeRightAssociative(interval, since, interval < 0);
}

double HBTimeMap::nearestAvailableTimeAtTimeBackwardsIncludeIntervalEnds(double time, bool backwards,
                                                                         bool includeIntervalEnds) {
  if (!isValidTime(time)) return kNaN;
  if (ensureEntriesBetweenTimeAndTime(time, time) != 0) return kNaN;
  // Load an available stretch on both sides of the entry in force.
  const double netTime = _entries[entryForTime(time)].netTime;
  if (ensureEntryForTimeInterval(netTime - 0.001) != 0) return kNaN;
  if (ensureEntryForTimeInterval(netTime + 0.001) != 0) return kNaN;

  if (backwards) {
    const size_t index = entryForTime(includeIntervalEnds ? time + 0.0009 : time - 0.0009);
    const HBTimeMapEntry& entry = _entries[index];
    if (entry.time != time) return entry.availability > 0 ? std::max(entry.time, time) : entry.time;
    if (includeIntervalEnds) return time;
    if (index == 0) return kNaN;  // nothing before the distant past
    const HBTimeMapEntry& previous = _entries[index - 1];
    return previous.availability > 0 ? time : previous.time;
  }
  const size_t index = entryForTime(includeIntervalEnds ? time - 0.0009 : time + 0.0009);
  const HBTimeMapEntry& entry = _entries[index];
  const bool isLast = index + 1 == _entries.size();
  if (entry.availability > 0) return isLast ? time : std::min(time, _entries[index + 1].time);
  if (entry.time == time && includeIntervalEnds) return time;
  return isLast ? entry.time : _entries[index + 1].time;
}

bool HBTimeMap::isAvailableAtTimeBackwardsIncludeIntervalEnds(double time, bool backwards, bool includeIntervalEnds) {
  return nearestAvailableTimeAtTimeBackwardsIncludeIntervalEnds(time, backwards, includeIntervalEnds) == time;
}

// MARK: Flushing

void HBTimeMap::flush() {
  // A static map could not load its entries back; dropping them would leave it answering NaN.
  if (!hasDataSources()) return;
  const Ref<HBTimeMap> keepAlive(this);
  const uint32_t level = _flushLevel++;
  HB::ScopeExit lower([this] { --_flushLevel; });
  if (level != 0 || latestTime_ == kPast) return;
  const Ref<NSNotificationCenter> center = NSNotificationCenter::defaultCenter();
  center->postNotificationNameObject(HBTimeMapWillFlushNotification, Id(this));
  _entries.clear();
  earliestTime_ = kPast;
  latestTime_ = kPast;
  _extractedStaticTimeMap = nullptr;
  center->postNotificationNameObject(HBTimeMapDataSourceDidUpdateNotification, Id(this));
}

void HBTimeMap::dataSourceDidUpdate(Ref<NSNotification>) { flush(); }

// MARK: HBTimeMapDataSource

void HBTimeMap::timeMapNeedsBatch(const Ref<HBTimeMap>&, const Ref<HBTimeMapBatch>& batch) {
  const double start = batch->startTime(), end = batch->endTime();
  if (!isValidTime(start) || !isValidTime(end)) return;
  if (ensureEntriesBetweenTimeAndTime(start, end) != 0) return;
  const size_t first = entryForTime(start), last = entryForTime(end);
  batch->addAvailabilityForStartTime(_entries[first].availability, start);
  for (size_t i = first + 1; i <= last; ++i) batch->addAvailabilityForStartTime(_entries[i].availability, _entries[i].time);
}

void HBTimeMap::getTimeRangeForTimeMapEarliestTimeLatestTime(const Ref<HBTimeMap>&, double& earliestTime,
                                                             double& latestTime) {
  validateTimeRange();
  earliestTime = earliestTime_;
  latestTime = latestTime_;
}

// MARK: Diagnostics

QString HBTimeMap::mixModeName() const {
  switch (mixMode_) {
    case HBTimeMapMixModeMultiply: return u"mult"_qs;
    case HBTimeMapMixModeAdd: return u"add"_qs;
    case HBTimeMapMixModeMinimum: return u"min"_qs;
    case HBTimeMapMixModeMaximum: return u"max"_qs;
    default: return u"none"_qs;
  }
}

QString HBTimeMap::timeToString(double time) {
  if (time == kPast) return u"distant past"_qs;
  if (time == kFuture) return u"distant future"_qs;
  return NSDate::dateWithTimeIntervalSinceReferenceDate(time)->description();
}

QString HBTimeMap::description() const {
  QString text = class_()->name();
  if (sources_.size() == 1) {
    text += u" with one source"_qs;
  } else if (hasDataSources()) {
    text += NS::stringWithFormat(u" with %lu sources and mix mode %@"_qs, uint64_t(sources_.size()), mixModeName());
  } else {
    text += u" with static data"_qs;
  }
  if (earliestTime_ == kPast && latestTime_ == kPast) {
    text += u", time range invalid"_qs;
  } else if (!(earliestTime_ == kPast && latestTime_ == kFuture)) {
    text += NS::stringWithFormat(u", range from %@ to %@"_qs, timeToString(earliestTime_), timeToString(latestTime_));
  }
  if (!_entries.empty()) text += NS::stringWithFormat(u", %lu entries cached"_qs, uint64_t(_entries.size()));
  return text;
}

QString HBTimeMap::entriesDescription() const {
  QString text;
  for (size_t i = 0; i < _entries.size(); ++i) {
    const HBTimeMapEntry& entry = _entries[i];
    text += NS::stringWithFormat(u"\n%ld, %@: %g, %g"_qs, int64_t(i),
                                 NSDate::dateWithTimeIntervalSinceReferenceDate(entry.time), entry.availability,
                                 entry.netTime);
  }
  return text;
}
