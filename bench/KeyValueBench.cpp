// KeyValueBench: sorting 100,000 objects by "parent.duration" then "title" through sort
// descriptors, against the same sort reading the members directly; prints ours/baseline.
#include "HBFoundation/Platform/Foundation/NSMutableArray.h"
#include "HBFoundation/Platform/Foundation/NSSortDescriptor.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"

#include "BenchRatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

class BenchTask : public NSObject {
  HB_OBJECT(BenchTask, NSObject)
public:
  HB_PROPERTY(QString, "title", title, setTitle)
  HB_PROPERTY(double, "duration", duration, setDuration)
  HB_PROPERTY(Ref<BenchTask>, "parent", parent, setParent)

protected:
  BenchTask() = default;
};

HB_IMPLEMENT_CLASS(BenchTask, NSObject) {
  b.property("title", &BenchTask::title, &BenchTask::setTitle);
  b.property("duration", &BenchTask::duration, &BenchTask::setDuration);
  b.property("parent", &BenchTask::parent, &BenchTask::setParent);
}

constexpr int kCount = 100'000;

const std::vector<Id>& tasks() {
  static const std::vector<Id>* made = [] {
    std::mt19937 random(42);
    std::vector<Ref<BenchTask>> parents;
    for (int i = 0; i < 1000; ++i) {
      Ref<BenchTask> p = BenchTask::alloc();
      p->setDuration(double(random() % 200));  // ties, so the second key matters
      parents.push_back(p);
    }
    auto* list = new std::vector<Id>;
    for (int i = 0; i < kCount; ++i) {
      Ref<BenchTask> t = BenchTask::alloc();
      t->setTitle(QStringLiteral("Task %1").arg(random() % 50'000));
      t->setParent(parents[random() % parents.size()]);
      list->push_back(t);
    }
    return list;
  }();
  return *made;
}

void BM_SortDescriptors(benchmark::State& state) {
  const Ref<NSArray> array = NSArray::arrayWithVector(tasks());
  const Ref<NSArray> descriptors = NSArray::of({NSSortDescriptor::sortDescriptorWithKeyAscending(u"parent.duration"_qs, true),
                                                NSSortDescriptor::sortDescriptorWithKeyAscending(u"title"_qs, true)});
  for (auto _ : state) benchmark::DoNotOptimize(array->sortedArrayUsingDescriptors(descriptors));
}

void BM_DirectMembers(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<Id> v = tasks();
    std::stable_sort(v.begin(), v.end(), [](const Id& a, const Id& b) {
      auto* x = static_cast<BenchTask*>(a.get());
      auto* y = static_cast<BenchTask*>(b.get());
      const double dx = x->parent()->duration(), dy = y->parent()->duration();
      if (dx != dy) return dx < dy;
      return x->title().compare(y->title()) < 0;
    });
    benchmark::DoNotOptimize(NSArray::arrayWithVector(std::move(v)));
  }
}

BENCHMARK(BM_SortDescriptors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectMembers)->Unit(benchmark::kMillisecond);

// Prints the ratio ours/baseline.
void printRatios(const HB::Bench::Times& times) {
  const double ours = times["BM_SortDescriptors"], baseline = times["BM_DirectMembers"];
  if (ours > 0 && baseline > 0) std::printf("ratio ours/baseline: %.2f (goal <= 3)\n", ours / baseline);
}

}  // namespace

int main(int argc, char** argv) { return HB::Bench::runBenchmarks(argc, argv, HB::Bench::Clock::Wall, printRatios); }
