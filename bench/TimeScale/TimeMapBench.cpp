// TimeMapBench: 10,000 net-time integrations over a year of working days (Mon-Fri 8:00-12:00 and
// 13:00-17:00) through an HBTimeMap fed by a calendar data source, against a plain loop that sums
// the overlap of each interval with a precomputed vector of the year's working stretches. Both
// must give the same results; prints both times and the ratio ours/baseline.
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/TimeScale/HBTimeMap.h"
#include "HBFoundation/TimeScale/HBTimeMapBatch.h"

#include "BenchRatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kHour = 3600;
constexpr double kDay = 86400;
constexpr int kIntervals = 10'000;
// The reference date, 2001-01-01 00:00 UTC, is a Monday; the year runs 365 days from it.
constexpr double kYearStart = 0;
constexpr double kYearEnd = 365 * kDay;

struct Stretch {
  double start, end;
};

// The working stretches of the days in [from, to), clipped to it, in time order.
template <class F>
void forEachWorkingStretch(double from, double to, F&& f) {
  for (double day = std::floor(from / kDay) * kDay; day < to; day += kDay) {
    const int weekDay = int(std::fmod(std::floor(day / kDay), 7.0) + 7) % 7;  // 0 = Monday
    if (weekDay >= 5) continue;
    for (const auto& [startHour, endHour] : {std::pair{8.0, 12.0}, std::pair{13.0, 17.0}}) {
      const double start = std::max(from, day + startHour * kHour), end = std::min(to, day + endHour * kHour);
      if (start < end) f(start, end);
    }
  }
}

}  // namespace

// A working-day calendar that fills each batch it is asked for.
class TimeMapBenchWorkingDays : public NSObject, virtual public HBTimeMapDataSource {
  HB_OBJECT(TimeMapBenchWorkingDays, NSObject)
public:
  Ref<TimeMapBenchWorkingDays> init() {
    if (!super::init()) return nullptr;
    return this;
  }
  void timeMapNeedsBatch(const Ref<HBTimeMap>&, const Ref<HBTimeMapBatch>& batch) override {
    const double end = batch->endTime();
    forEachWorkingStretch(batch->startTime(), end, [&](double s, double e) {
      batch->addAvailabilityForStartTime(1, s);
      if (e < end) batch->addAvailabilityForStartTime(0, e);
    });
  }
  void getTimeRangeForTimeMapEarliestTimeLatestTime(const Ref<HBTimeMap>&, double& earliest, double& latest) override {
    earliest = HBTimeMapDistantPastTime;
    latest = HBTimeMapDistantFutureTime;
  }

protected:
  TimeMapBenchWorkingDays() = default;
};
HB_IMPLEMENT_CLASS(TimeMapBenchWorkingDays, NSObject) {}

namespace {

// Random intervals inside the year, from a few hours to a few months long, in whole seconds.
const std::vector<Stretch>& intervals() {
  static const auto* made = [] {
    auto* list = new std::vector<Stretch>;
    std::mt19937_64 random(2001);
    std::uniform_real_distribution<double> time(kYearStart, kYearEnd);
    for (int i = 0; i < kIntervals; ++i) {
      double a = std::round(time(random)), b = std::round(time(random));
      list->push_back({std::min(a, b), std::max(a, b)});
    }
    return list;
  }();
  return *made;
}

const std::vector<Stretch>& yearSteps() {
  static const auto* made = [] {
    auto* steps = new std::vector<Stretch>;
    forEachWorkingStretch(kYearStart, kYearEnd, [&](double s, double e) { steps->push_back({s, e}); });
    return steps;
  }();
  return *made;
}

double baselineNet(const Stretch& interval) {
  double sum = 0;
  for (const Stretch& step : yearSteps()) {
    const double overlap = std::min(interval.end, step.end) - std::max(interval.start, step.start);
    if (overlap > 0) sum += overlap;
  }
  return sum;
}

Ref<HBTimeMap> workingDaysMap() {
  return HBTimeMap::alloc()->initWithDataSourceRetainDataSource(TimeMapBenchWorkingDays::alloc()->init(), true);
}

// Both sides must agree before anything is timed.
void checkSameResults() {
  const Ref<HBTimeMap> map = workingDaysMap();
  for (const Stretch& interval : intervals()) {
    const double ours = map->netTimeIntervalBetweenTimeAndTime(interval.start, interval.end);
    const double baseline = baselineNet(interval);
    if (std::fabs(ours - baseline) > 1e-6) {
      std::fprintf(stderr, "Mismatch for [%.0f, %.0f]: time map %.3f, loop %.3f\n", interval.start, interval.end, ours,
                   baseline);
      std::exit(1);
    }
  }
  std::printf("Checked: the time map and the loop agree on all %d intervals.\n", kIntervals);
}

// A loaded map answering the queries (its cache stays between iterations, as in use).
void BM_OursLoadedMap(benchmark::State& state) {
  const Ref<HBTimeMap> map = workingDaysMap();
  intervals();
  map->netTimeIntervalBetweenTimeAndTime(kYearStart, kYearEnd);
  double total = 0;
  for (auto _ : state) {
    for (const Stretch& interval : intervals()) total += map->netTimeIntervalBetweenTimeAndTime(interval.start, interval.end);
  }
  benchmark::DoNotOptimize(total);
}

void BM_BaselineLoop(benchmark::State& state) {
  intervals();
  yearSteps();
  double total = 0;
  for (auto _ : state) {
    for (const Stretch& interval : intervals()) total += baselineNet(interval);
  }
  benchmark::DoNotOptimize(total);
}

// For information: the same queries on a new map each time, loading included.
void BM_OursNewMapEachRun(benchmark::State& state) {
  intervals();
  double total = 0;
  for (auto _ : state) {
    const Ref<HBTimeMap> map = workingDaysMap();
    for (const Stretch& interval : intervals()) total += map->netTimeIntervalBetweenTimeAndTime(interval.start, interval.end);
  }
  benchmark::DoNotOptimize(total);
}

BENCHMARK(BM_OursLoadedMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursNewMapEachRun)->Unit(benchmark::kMillisecond);

// Prints both times and the ratio. Both sides run on one thread, so CPU time is compared: it
// stays meaningful on a machine shared with other builds.
void printRatios(const HB::Bench::Times& times) {
  const double ours = times["BM_OursLoadedMap"];
  const double baseline = times["BM_BaselineLoop"];
  if (ours > 0 && baseline > 0) {
    std::printf("%d net-time integrations over a year of working days (CPU time): time map %.2f ms, loop over "
                "%zu steps %.2f ms\n",
                kIntervals, ours, yearSteps().size(), baseline);
    std::printf("Integration ratio ours/baseline: %.4f\n", ours / baseline);
  }
}

}  // namespace

int main(int argc, char** argv) {
  checkSameResults();
  return HB::Bench::runBenchmarks(argc, argv, HB::Bench::Clock::CPU, printRatios);
}
