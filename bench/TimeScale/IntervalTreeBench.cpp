// IntervalTreeBench: 100,000 overlap queries on an HBIntervalTree of 100,000 intervals against a
// linear scan. The scan runs over 1,000 of the intervals and its time is multiplied by 100 (a
// scan's time grows linearly with the intervals), so it stands for scanning all 100,000 without
// taking minutes. Prints the ratio ours/baseline.
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/TimeScale/HBIntervalTree.h"

#include "BenchRatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kIntervals = 100'000;
constexpr int kQueries = 100'000;
constexpr int kScannedIntervals = 1'000;
constexpr double kScanScale = double(kIntervals) / kScannedIntervals;

// Three years of seconds; items and queries up to 20,000 s (5.5 hours) long, so a query finds
// about 20 items.
constexpr double kSpan = 1e8;
constexpr double kLongest = 2e4;

struct Interval {
  double low, high;
  Id object;
};

std::vector<Interval> makeIntervals(int count, unsigned seed, bool withObjects) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> start(0, kSpan), length(0, kLongest);
  std::vector<Interval> list;
  list.reserve(count);
  for (int i = 0; i < count; ++i) {
    const double low = start(random);
    list.push_back({low, low + length(random), withObjects ? Id(NSNumber::numberWithInt(i)) : Id()});
  }
  return list;
}

const std::vector<Interval>& intervals() {
  static const auto* made = new std::vector<Interval>(makeIntervals(kIntervals, 42, true));
  return *made;
}

const std::vector<Interval>& queries() {
  static const auto* made = new std::vector<Interval>(makeIntervals(kQueries, 7, false));
  return *made;
}

Ref<HBIntervalTree> filledTree() {
  const Ref<HBIntervalTree> tree = HBIntervalTree::alloc()->init();
  for (const Interval& i : intervals()) tree->addObjectForIntervalWithLowValueHighValue(i.object, i.low, i.high);
  return tree;
}

void BM_OursQueries(benchmark::State& state) {
  const Ref<HBIntervalTree> tree = filledTree();
  queries();
  uint64_t found = 0;
  for (auto _ : state) {
    for (const Interval& q : queries()) {
      tree->enumerateNodesInIntervalWithLowValueHighValueUsingBlock(
          q.low, q.high, [&](const Ref<HBIntervalTreeNode>& node, bool&) {
            benchmark::DoNotOptimize(node.get());
            ++found;
          });
    }
  }
  state.counters["found/query"] = double(found) / double(state.iterations()) / kQueries;
}

// The same queries over the first kScannedIntervals intervals, each checked for overlap.
void BM_BaselineScanOf1000(benchmark::State& state) {
  const std::vector<Interval> scanned(intervals().begin(), intervals().begin() + kScannedIntervals);
  queries();
  uint64_t found = 0;
  for (auto _ : state) {
    for (const Interval& q : queries()) {
      for (const Interval& i : scanned) {
        if (i.low <= q.high && q.low <= i.high) {
          benchmark::DoNotOptimize(i.object.get());
          ++found;
        }
      }
    }
  }
  state.counters["found/query"] = double(found) / double(state.iterations()) / kQueries;
}

// For information: building the tree of 100,000 intervals.
void BM_OursAdding(benchmark::State& state) {
  intervals();
  for (auto _ : state) benchmark::DoNotOptimize(filledTree());
}

BENCHMARK(BM_OursQueries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineScanOf1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursAdding)->Unit(benchmark::kMillisecond);

// Prints the scaled baseline and the ratio ours/baseline. Both sides run on one thread, so CPU
// time is compared: it stays meaningful on a machine shared with other builds.
void printRatios(const HB::Bench::Times& times) {
  const double ours = times["BM_OursQueries"];
  const double baseline = times["BM_BaselineScanOf1000"] * kScanScale;
  if (ours > 0 && baseline > 0) {
    std::printf("%d queries on %d intervals (CPU time): ours %.1f ms, linear scan (1,000 intervals x %.0f) %.1f ms\n",
                kQueries, kIntervals, ours, kScanScale, baseline);
    std::printf("Queries ratio ours/baseline: %.4f\n", ours / baseline);
  }
}

}  // namespace

int main(int argc, char** argv) { return HB::Bench::runBenchmarks(argc, argv, HB::Bench::Clock::CPU, printRatios); }
