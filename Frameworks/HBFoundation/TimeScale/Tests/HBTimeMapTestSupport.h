// HBTimeMapTestSupport: a weekly calendar as a time-map data source, and the brute-force
// reference that the time-map tests compare against.
#pragma once

#include "HBFoundation/Platform/Foundation/NSNotificationCenter.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TimeScale/HBTimeMap.h"
#include "HBFoundation/TimeScale/HBTimeMapBatch.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace HBTimeMapTesting {

constexpr double kHour = 3600;
constexpr double kDay = 86400;
constexpr double kWeek = 7 * kDay;

// An available stretch of one week day; the reference date (time 0) is a Monday 00:00 UTC.
struct WorkingTime {
  int weekDay;  // 0 = Monday
  double startHour, endHour;
  double availability;
};

// An absolute stretch [start, end) with its availability.
struct Stretch {
  double start, end, availability;
};

inline std::vector<WorkingTime> officeWeek() {  // Mon-Fri 8:00-12:00 and 13:00-17:00
  std::vector<WorkingTime> week;
  for (int day = 0; day < 5; ++day) {
    week.push_back({day, 8, 12, 1});
    week.push_back({day, 13, 17, 1});
  }
  return week;
}

// The stretches of the week pattern inside [from, to), clipped to [earliest, latest], in time order.
inline std::vector<Stretch> stretchesOf(const std::vector<WorkingTime>& week, double from, double to,
                                        double earliest = -INFINITY, double latest = INFINITY) {
  std::vector<WorkingTime> sorted = week;
  std::sort(sorted.begin(), sorted.end(), [](const WorkingTime& a, const WorkingTime& b) {
    return a.weekDay != b.weekDay ? a.weekDay < b.weekDay : a.startHour < b.startHour;
  });
  std::vector<Stretch> stretches;
  const double firstWeek = std::floor(from / kWeek) * kWeek;
  for (double weekStart = firstWeek; weekStart < to; weekStart += kWeek) {
    for (const WorkingTime& w : sorted) {
      double start = weekStart + w.weekDay * kDay + w.startHour * kHour;
      double end = weekStart + w.weekDay * kDay + w.endHour * kHour;
      start = std::max({start, from, earliest});
      end = std::min({end, to, latest});
      if (start < end) stretches.push_back({start, end, w.availability});
    }
  }
  return stretches;
}

}  // namespace HBTimeMapTesting

// A calendar that repeats a week pattern, optionally limited to [earliest, latest]; counts
// the batches it fills and posts its update notification on request.
class HBTimeMapTestsWeeklySource : public NSObject, virtual public HBTimeMapDataSource {
  HB_OBJECT(HBTimeMapTestsWeeklySource, NSObject)
public:
  Ref<HBTimeMapTestsWeeklySource> initWithWeek(std::vector<HBTimeMapTesting::WorkingTime> week,
                                               double earliest = HBTimeMapDistantPastTime,
                                               double latest = HBTimeMapDistantFutureTime) {
    if (!super::init()) return nullptr;
    week_ = std::move(week);
    earliest_ = earliest;
    latest_ = latest;
    return this;
  }

  void timeMapNeedsBatch(const Ref<HBTimeMap>&, const Ref<HBTimeMapBatch>& batch) override {
    ++batchCount;
    for (const HBTimeMapTesting::Stretch& s :
         HBTimeMapTesting::stretchesOf(week_, batch->startTime(), batch->endTime(), earliest_, latest_)) {
      batch->addAvailabilityForStartTime(s.availability, s.start);
      if (s.end < batch->endTime()) batch->addAvailabilityForStartTime(0, s.end);
    }
  }
  void getTimeRangeForTimeMapEarliestTimeLatestTime(const Ref<HBTimeMap>&, double& earliest, double& latest) override {
    earliest = earliest_;
    latest = latest_;
  }

  void setWeek(std::vector<HBTimeMapTesting::WorkingTime> week) {
    week_ = std::move(week);
    NSNotificationCenter::defaultCenter()->postNotificationNameObject(HBTimeMapDataSourceDidUpdateNotification, Id(this));
  }
  const std::vector<HBTimeMapTesting::WorkingTime>& week() const { return week_; }

  int batchCount = 0;

protected:
  HBTimeMapTestsWeeklySource() = default;

private:
  std::vector<HBTimeMapTesting::WorkingTime> week_;
  double earliest_ = 0, latest_ = 0;
};

namespace HBTimeMapTesting {

// The availability as independent step functions, evaluated exactly over a window.
class Reference {
public:
  // Every source's stretches over [from, to), combined at each time by combine.
  Reference(const std::vector<std::vector<WorkingTime>>& weeks, double from, double to,
            std::function<double(const std::vector<double>&)> combine) {
    std::vector<std::vector<Stretch>> perSource;
    std::vector<double> cuts{from, to};
    for (const auto& week : weeks) {
      perSource.push_back(stretchesOf(week, from, to));
      for (const Stretch& s : perSource.back()) {
        cuts.push_back(s.start);
        cuts.push_back(s.end);
      }
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
      const double middle = (cuts[i] + cuts[i + 1]) / 2;
      std::vector<double> values;
      for (const auto& stretches : perSource) {
        double value = 0;
        for (const Stretch& s : stretches) {
          if (s.start <= middle && middle < s.end) value = s.availability;
        }
        values.push_back(value);
      }
      const double availability = combine(values);
      if (availability != 0) pieces_.push_back({cuts[i], cuts[i + 1], availability});
    }
  }
  explicit Reference(const std::vector<WorkingTime>& week, double from, double to)
      : Reference({week}, from, to, [](const std::vector<double>& v) { return v[0]; }) {}

  // Net time from the window start to time.
  double net(double time) const {
    double sum = 0;
    for (const Stretch& p : pieces_) sum += std::max(0.0, std::min(time, p.end) - p.start) * p.availability;
    return sum;
  }
  double netBetween(double time1, double time2) const { return net(time2) - net(time1); }

  // The earliest (latest) time whose net time is n: where a stretch without availability
  // carries n, the end of the available time before it (the start of the one after it).
  double earliestTimeWithNet(double n) const {
    double before = 0;
    for (const Stretch& p : pieces_) {
      const double after = before + (p.end - p.start) * p.availability;
      if (after >= n) return p.start + std::max(0.0, n - before) / p.availability;
      before = after;
    }
    return NAN;
  }
  double latestTimeWithNet(double n) const {
    double before = 0, found = NAN;
    for (const Stretch& p : pieces_) {
      if (before > n) break;
      found = p.start + (n - before) / p.availability;
      before += (p.end - p.start) * p.availability;
    }
    return found;
  }

  // The nearest available time by the rules of the map: ends count as available when
  // included; going forward an excluded end belongs to the stretch after it, backward to
  // the one before.
  double nearestAvailable(double time, bool backwards, bool includeEnds) const {
    for (const Stretch& p : merged()) {
      const bool inside = includeEnds ? (p.start <= time && time <= p.end)
                                      : (backwards ? (p.start < time && time <= p.end) : (p.start <= time && time < p.end));
      if (inside) return time;
    }
    double best = NAN;
    for (const Stretch& p : merged()) {
      if (backwards && p.end < time) best = p.end;
      if (!backwards && p.start > time) return p.start;
    }
    return best;
  }

private:
  // Touching pieces joined: the map has no change point where only the amount changes.
  std::vector<Stretch> merged() const {
    std::vector<Stretch> joined;
    for (const Stretch& p : pieces_) {
      if (!joined.empty() && joined.back().end == p.start) joined.back().end = p.end;
      else joined.push_back(p);
    }
    return joined;
  }

  std::vector<Stretch> pieces_;  // available pieces in time order
};

}  // namespace HBTimeMapTesting
