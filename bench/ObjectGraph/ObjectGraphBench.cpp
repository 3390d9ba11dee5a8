// ObjectGraphBench: the object-graph layer against raw SQLite (and its memory path against its
// SQL path): bulk insert, fetch by predicate, memory path, fault-in, batch faulting, then the
// memory readings. Prints name, ours, baseline, ratio and goal for each; a ratio over its goal
// is a finding, never a failure. Benchmarks needing a store type that is not built yet say so.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <malloc.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

struct Comparison {
  const char* title;
  const char* ours;
  const char* baseline;
  double goal;
};

// Benchmark names as registered (see the register… functions).
constexpr Comparison kComparisons[] = {
    {"Bulk insert (100,000 + 100, one save)", "BulkInsert/ours", "BulkInsert/baseline", 3.0},
    {"Fetch by predicate (1,000 of 100,000)", "FetchByPredicate/ours", "FetchByPredicate/baseline", 3.0},
    {"Memory path (block predicate ANDed)", "FetchMemoryPath/ours", "FetchByPredicate/ours", 1.5},
    {"Fault-in (10,000 one by one)", "FaultIn/ours", "FaultIn/baseline", 2.0},
    {"Batch faulting (10,000, self IN %@)", "BatchFaulting/ours", "BatchFaulting/baseline", 1.5},
};

// Keeps each run's time per iteration (ms) or why it did not run, for the table.
class TableReporter : public benchmark::ConsoleReporter {
public:
  struct Outcome {
    double milliseconds = 0;
    std::string skipped;
  };

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      Outcome& outcome = outcomes_[run.run_name.function_name];
      if (run.error_occurred) {
        outcome.skipped = run.error_message;
      } else {
        outcome.milliseconds = run.GetAdjustedRealTime() * multiplier(run.time_unit);
      }
    }
  }

  const Outcome* outcome(const std::string& name) const {
    auto found = outcomes_.find(name);
    return found == outcomes_.end() ? nullptr : &found->second;
  }

private:
  static double multiplier(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond: return 1e3;
      case benchmark::kMillisecond: return 1;
      case benchmark::kMicrosecond: return 1e-3;
      case benchmark::kNanosecond: return 1e-6;
    }
    return 1;
  }
  std::map<std::string, Outcome> outcomes_;
};

std::string loadAverage() {
  QFile file(QStringLiteral("/proc/loadavg"));
  if (!file.open(QIODevice::ReadOnly)) return "unknown";
  return file.readLine().trimmed().split(' ').mid(0, 3).join(' ').toStdString();
}

void printTable(const TableReporter& reporter, const std::string& loadBefore) {
  std::printf("\nObject-graph benchmarks: ours against the baseline (times per round)\n");
  const QStorageInfo storage(QFileInfo(ogbench::temporaryPath(QStringLiteral("x"))).absolutePath());
  std::printf("store files on %s (%s); load average before %s, after %s\n", qPrintable(storage.rootPath()),
              storage.fileSystemType().constData(), loadBefore.c_str(), loadAverage().c_str());
  std::printf("%-40s %12s %12s %8s %6s\n", "name", "ours", "baseline", "ratio", "goal");
  for (const Comparison& c : kComparisons) {
    const TableReporter::Outcome* ours = reporter.outcome(c.ours);
    const TableReporter::Outcome* baseline = reporter.outcome(c.baseline);
    if (!ours && !baseline) continue;  // filtered out
    auto cell = [](const TableReporter::Outcome* o) {
      char text[32];
      if (!o) return std::string("-");
      if (!o->skipped.empty()) return std::string("skipped");
      std::snprintf(text, sizeof text, "%.2f ms", o->milliseconds);
      return std::string(text);
    };
    char ratio[32] = "-";
    const char* verdict = "";
    if (ours && baseline && ours->skipped.empty() && baseline->skipped.empty() && baseline->milliseconds > 0) {
      const double r = ours->milliseconds / baseline->milliseconds;
      std::snprintf(ratio, sizeof ratio, "%.2f", r);
      verdict = r <= c.goal ? "met" : "OVER GOAL";
    }
    std::printf("%-40s %12s %12s %8s  <=%.1f %s\n", c.title, cell(ours).c_str(), cell(baseline).c_str(), ratio, c.goal,
                verdict);
    for (const TableReporter::Outcome* o : {ours, baseline}) {
      if (o && !o->skipped.empty()) std::printf("    %s\n", o->skipped.c_str());
    }
  }
  if (!ogbench::memoryResults().empty()) {
    std::printf("\nMemory (mallinfo2 differences, identity map and IDs included)\n");
    for (const ogbench::MemoryLine& line : ogbench::memoryResults()) {
      std::printf("%-44s %s; goal %s: %s\n", line.name.c_str(), line.figures.c_str(), line.goal.c_str(),
                  line.met ? "met" : "NOT MET");
    }
  }
  for (const std::string& finding : ogbench::findings()) std::printf("finding: %s\n", finding.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  // One arena, so mallinfo2 sees what every thread allocates.
  mallopt(M_ARENA_MAX, 1);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ogbench::registerInsertBenchmarks();
  ogbench::registerFetchBenchmarks();
  ogbench::registerFaultBenchmarks();
  ogbench::registerMemoryBenchmarks();
  const std::string loadBefore = loadAverage();
  QString reason;
  if (!ogbench::sqliteStoreAvailable(&reason)) {
    std::printf("note: the SQLite store type is not available yet (%s): our SQLite benchmarks are skipped, the "
                "memory ones use the in-memory store\n",
                qPrintable(reason));
  }
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  printTable(reporter, loadBefore);
  benchmark::Shutdown();
  ogbench::cleanup();
  return 0;
}
