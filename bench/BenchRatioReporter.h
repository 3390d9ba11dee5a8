// BenchRatioReporter: the console reporter every benchmark runs with. It keeps each
// benchmark's time by function name (with --benchmark_repetitions the median stands for it)
// and, after the runs, hands the times to the benchmark's own printer of ratios ours/baseline.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace HB::Bench {

// Benchmark function name → time in the benchmark's unit; 0 for one that did not run.
class Times {
public:
  double operator[](const std::string& name) const {
    const auto it = times_.find(name);
    return it == times_.end() ? 0 : it->second;
  }
  void set(const std::string& name, double time) { times_[name] = time; }

private:
  std::map<std::string, double> times_;
};

// CPU time suits single-threaded comparisons on a shared machine; wall time the others.
enum class Clock { CPU, Wall };

class RatioReporter : public benchmark::ConsoleReporter {
public:
  RatioReporter(Clock clock, std::function<void(const Times&)> printRatios)
      : clock_(clock), printRatios_(std::move(printRatios)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      times_.set(run.run_name.function_name,
                 clock_ == Clock::CPU ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime());
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    printRatios_(times_);
  }

private:
  Clock clock_;
  std::function<void(const Times&)> printRatios_;
  Times times_;
};

// Runs the benchmarks named on the command line (all by default) and prints the ratios.
inline int runBenchmarks(int& argc, char** argv, Clock clock, std::function<void(const Times&)> printRatios) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter(clock, std::move(printRatios));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace HB::Bench
