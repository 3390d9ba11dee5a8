// MemoryBench: heap bytes per registered object (100,000 faults, then loaded), and refaulting
// 100,000 items and their parents after both sides of the relationship were read. Readings
// are mallinfo2 differences, identity map and object IDs included.
#include "BenchSupport.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace ogbench {
namespace {

std::string bytes(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f B", value);
  return text;
}

std::string megabytes(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f MB", value / (1024.0 * 1024.0));
  return text;
}

const Fixture* fixtureFor(benchmark::State& state) {
  const Fixture* fixture = memoryFixture();
  if (!fixture) state.SkipWithError("no fixture store");
  return fixture;
}

std::string storeLabel(const Fixture& fixture) { return " [" + fixture.storeType.toStdString() + " store]"; }

// The bytes of one committed row as the store makes it, measured by having the store load
// every item's row into a list reserved beforehand (IDs made first). A store that shares its
// rows (in memory) gives about 0.
double rowBytes(const Fixture& fixture) {
  std::vector<Ref<NSManagedObjectID>> ids;
  ids.reserve(fixture.itemKeys.size());
  for (int64_t key : fixture.itemKeys) ids.push_back(objectIDForKey(fixture.stack, u"Item"_qs, key));
  std::vector<objectgraph::RowRef> rows;
  rows.reserve(ids.size());
  Ref<NSError> error;
  settleHeap();
  const size_t before = heapInUse();
  for (const Ref<NSManagedObjectID>& id : ids) {
    if (objectgraph::RowRef row = fixture.stack.store->loadRow(id, &error)) rows.push_back(std::move(row));
  }
  const size_t after = heapInUse();
  return rows.empty() ? -1 : (double(after) - double(before)) / double(rows.size());
}

// Faults registered through objectWithID with IDs made from their URIs (so each fault's ID
// is counted), then one attribute read each (the fault fires, the row is kept).
void BM_MemoryPerObject(benchmark::State& state) {
  const Fixture* fixture = fixtureFor(state);
  if (!fixture) return;
  const QString number = u"number"_qs;
  for (auto _ : state) {
    Ref<NSManagedObjectContext> context = newContext(fixture->stack);
    std::vector<Ref<NSManagedObject>> items;
    items.reserve(kItemCount);
    settleHeap();
    const size_t start = heapInUse();
    for (int64_t key : fixture->itemKeys) items.push_back(context->objectWithID(objectIDForKey(fixture->stack, u"Item"_qs, key)));
    settleHeap();
    const size_t faults = heapInUse();
    int64_t sum = 0;
    for (const Ref<NSManagedObject>& o : items) sum += Boxing<int64_t>::unbox(o->valueForKey(number));
    benchmark::DoNotOptimize(sum);
    settleHeap();
    const size_t loaded = heapInUse();
    const double n = double(items.size());
    const double fault = double(faults - start) / n, full = double(loaded - start) / n;
    const double row = rowBytes(*fixture);
    state.counters["fault_B"] = fault;
    state.counters["loaded_B"] = full;
    state.counters["row_B"] = row;
    // The fixed parts, to tell where a fault's bytes go (heap blocks add their own headers).
    const std::string parts = " (sizeof NSManagedObject " + std::to_string(sizeof(NSManagedObject)) +
                              ", sizeof NSManagedObjectID " + std::to_string(sizeof(NSManagedObjectID)) + ", " +
                              std::to_string(model()->entityNamed(u"Item"_qs)->slotProperties().size()) + " slots)";
    noteMemoryResult("Memory per fault" + storeLabel(*fixture), bytes(fault) + " per object" + parts, "<= 200 B",
                     fault <= 200);
    noteMemoryResult("Memory per loaded object" + storeLabel(*fixture),
                     bytes(full) + " per object (its row " + bytes(row) + ", the rest " + bytes(full - row) + ")",
                     "<= 200 B plus its row", full - row <= 200);
  }
}

// Items and parents registered as faults; then each item's "number" and "parent" and each
// parent's "items" read (the loaded pairs hold each other); then every object refaulted with
// refreshObjectMergeChanges(o, false). The heap must come back to what the faults took.
void BM_Refault(benchmark::State& state) {
  const Fixture* fixture = fixtureFor(state);
  if (!fixture) return;
  const QString number = u"number"_qs, parent = u"parent"_qs, items = u"items"_qs;
  for (auto _ : state) {
    Ref<NSManagedObjectContext> context = newContext(fixture->stack);
    std::vector<Ref<NSManagedObject>> objects;
    objects.reserve(kItemCount + kParentCount);
    settleHeap();
    const size_t start = heapInUse();
    for (int64_t key : fixture->parentKeys) objects.push_back(context->objectWithID(objectIDForKey(fixture->stack, u"Parent"_qs, key)));
    for (int64_t key : fixture->itemKeys) objects.push_back(context->objectWithID(objectIDForKey(fixture->stack, u"Item"_qs, key)));
    settleHeap();
    const size_t faults = heapInUse();
    int64_t sum = 0;
    for (size_t i = kParentCount; i < objects.size(); ++i) {
      sum += Boxing<int64_t>::unbox(objects[i]->valueForKey(number));
      sum += objects[i]->valueForKey(parent) ? 1 : 0;
    }
    for (size_t i = 0; i < size_t(kParentCount); ++i) sum += int64_t(NS::count(objects[i]->valueForKey(items)));
    benchmark::DoNotOptimize(sum);
    settleHeap();
    const size_t loaded = heapInUse();
    const Clock::time_point refaultStart = Clock::now();
    for (const Ref<NSManagedObject>& o : objects) context->refreshObjectMergeChanges(o, false);
    const double refaultSeconds = secondsSince(refaultStart);
    settleHeap();
    const size_t refaulted = heapInUse();
    const bool related = sum > int64_t(kItemCount);  // every item reached its parent
    const double n = double(objects.size());
    const double faultBytes = double(faults - start), loadedBytes = double(loaded - start),
                 refaultedBytes = double(refaulted) - double(start);
    state.counters["faults_MB"] = faultBytes / 1048576.0;
    state.counters["loaded_MB"] = loadedBytes / 1048576.0;
    state.counters["refaulted_MB"] = refaultedBytes / 1048576.0;
    char figures[256];
    std::snprintf(figures, sizeof figures, "as faults %s, loaded %s, refaulted %s (%.0f / %.0f / %.0f B per object; refault %.0f ms)%s",
                  megabytes(faultBytes).c_str(), megabytes(loadedBytes).c_str(), megabytes(refaultedBytes).c_str(),
                  faultBytes / n, loadedBytes / n, refaultedBytes / n, refaultSeconds * 1e3,
                  related ? "" : " [relationships not all read]");
    // 1% for the heap's own bookkeeping (bins, trimmed tops).
    noteMemoryResult("Refault " + std::to_string(objects.size()) + " objects" + storeLabel(*fixture), figures,
                     "refaulted <= as faults", refaultedBytes <= faultBytes * 1.01);
  }
}

}  // namespace

void registerMemoryBenchmarks() {
  benchmark::RegisterBenchmark("MemoryPerObject", BM_MemoryPerObject)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Refault", BM_Refault)->Iterations(1)->Unit(benchmark::kMillisecond);
}

}  // namespace ogbench
