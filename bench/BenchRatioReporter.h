// BenchRatioReporter: the console reporter every benchmark runs with. It keeps each
// benchmark's time by function name (with --benchmark_repetitions the median stands for it)
// and, after the runs, hands the times to the benchmark's own printer of ratios ours/baseline.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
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
// `defaultFlags` ("--benchmark_name=value") apply where the command line does not set the flag.
inline int runBenchmarks(int& argc, char** argv, Clock clock, std::function<void(const Times&)> printRatios,
                         const std::vector<std::string>& defaultFlags = {}) {
  static std::vector<std::string> flags;  // the arguments must outlive the library's use of them
  std::vector<char*> arguments(argv, argv + argc);
  for (const std::string& flag : defaultFlags) {
    const std::string name = flag.substr(0, flag.find('=') + 1);
    const bool given = std::any_of(argv + 1, argv + argc, [&](const char* argument) {
      return std::string(argument).rfind(name, 0) == 0;
    });
    if (!given) flags.push_back(flag);
  }
  for (std::string& flag : flags) arguments.insert(arguments.begin() + 1, flag.data());
  int count = int(arguments.size());
  arguments.push_back(nullptr);
  benchmark::Initialize(&count, arguments.data());
  RatioReporter reporter(clock, std::move(printRatios));
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace HB::Bench
