// InsertBench: 100,000 items and their 100 parents inserted in one context and saved once into a
// new SQLite store, against raw SQLite writing the same rows in one transaction.
#include "BenchSupport.h"

#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"

#include <benchmark/benchmark.h>

#include <QFile>

namespace ogbench {
namespace {

// Timed: making the context, inserting and setting every value, the save. Not timed: making
// the store file (schema, metadata) and tearing the graph down.
void BM_BulkInsert_Ours(benchmark::State& state) {
  if (!requireSQLiteStore(state)) return;
  int round = 0;
  for (auto _ : state) {
    const QString path = temporaryPath(QStringLiteral("insert-ours-%1.sqlite").arg(round++));
    Ref<NSError> error;
    Stack stack = openStack(NSSQLiteStoreType, path, &error);
    if (!stack.store) {
      state.SkipWithError(("adding the store failed: " + errorText(error)).c_str());
      break;
    }
    bool saved = false;
    {
      const Clock::time_point start = Clock::now();
      Ref<NSManagedObjectContext> context = newContext(stack);
      insertFixture(context.get());
      saved = context->saveError(&error);
      state.SetIterationTime(secondsSince(start));
    }
    stack = Stack();
    QFile::remove(path);
    if (!saved) {
      state.SkipWithError(("the save failed: " + errorText(error)).c_str());
      break;
    }
  }
}

// Timed: the transaction with its prepared INSERTs and the Z_MAX updates. Not timed: the
// schema, made beforehand as our store makes it when the file is created.
void BM_BulkInsert_Baseline(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    const QString path = temporaryPath(QStringLiteral("insert-baseline-%1.sqlite").arg(round++));
    {
      RawDatabase db = RawDatabase::open(path, true);
      createRawSchema(db);
      const Clock::time_point start = Clock::now();
      insertRawFixture(db);
      state.SetIterationTime(secondsSince(start));
    }
    QFile::remove(path);
  }
}

}  // namespace

void registerInsertBenchmarks() {
  // A round takes seconds: a fixed count keeps the run short and still averages noise.
  benchmark::RegisterBenchmark("BulkInsert/ours", BM_BulkInsert_Ours)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BulkInsert/baseline", BM_BulkInsert_Baseline)
      ->UseManualTime()
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
}

}  // namespace ogbench
