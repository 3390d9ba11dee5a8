// FetchBench: 1,000 of 100,000 items by a range on the indexed "number", with values, reading
// "amount" of each, against a prepared SELECT of the same rows and columns; and the same fetch
// with a block predicate ANDed in (SQL pre-filter, then the whole predicate in memory) against
// our SQL-only fetch.
#include "BenchSupport.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCompoundPredicate.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"

#include <benchmark/benchmark.h>

namespace ogbench {
namespace {

Ref<NSPredicate> rangePredicate() {
  return NSPredicate::predicateWithFormatArgumentArray(
      u"number >= %@ AND number < %@"_qs, NSArray::of({Id(NSNumber::numberWithLongLong(kRangeStart)),
                                                       Id(NSNumber::numberWithLongLong(kRangeStart + kFetchCount))}));
}

// A block that looks at nothing: what is measured is the path through memory, not the block.
Ref<NSPredicate> rangeAndBlockPredicate() {
  return NSCompoundPredicate::andPredicateWithSubpredicates(
      {rangePredicate(), NSPredicate::predicateWithBlock([](const Id& object, const Ref<NSDictionary>&) { return bool(object); })});
}

// Timed: the request, the fetch and one attribute read per object. Each round uses a new
// context, so objects are made from rows rather than found registered.
void fetchItems(benchmark::State& state, const Ref<NSPredicate>& predicate) {
  if (!requireSQLiteStore(state)) return;
  const Fixture* fixture = sqliteFixture();
  if (!fixture || !fixture->madeByOurs) {
    state.SkipWithError("no fixture store");
    return;
  }
  const QString amount = u"amount"_qs;
  for (auto _ : state) {
    Ref<NSManagedObjectContext> context = newContext(fixture->stack);
    Ref<NSArray> result;
    Ref<NSError> error;
    double sum = 0;
    {
      const Clock::time_point start = Clock::now();
      Ref<NSFetchRequest> request = NSFetchRequest::fetchRequestWithEntityName(u"Item"_qs);
      request->setPredicate(predicate);
      result = context->executeFetchRequestError(request, &error);
      const uint64_t count = result ? result->count() : 0;
      for (uint64_t i = 0; i < count; ++i) {
        sum += Boxing<double>::unbox(result->objectAtIndex(i).as<NSManagedObject>()->valueForKey(amount));
      }
      state.SetIterationTime(secondsSince(start));
    }
    benchmark::DoNotOptimize(sum);
    if (!result || result->count() != uint64_t(kFetchCount)) {
      const std::string message = result ? "the fetch gave " + std::to_string(result->count()) + " objects"
                                         : "the fetch failed: " + errorText(error);
      state.SkipWithError(message.c_str());
      break;
    }
  }
}

void BM_FetchByPredicate_Ours(benchmark::State& state) { fetchItems(state, rangePredicate()); }
void BM_FetchMemoryPath_Ours(benchmark::State& state) { fetchItems(state, rangeAndBlockPredicate()); }

// Timed: binding the range, stepping and decoding every column of each row into a vector.
void BM_FetchByPredicate_Baseline(benchmark::State& state) {
  const Fixture* fixture = sqliteFixture();
  if (!fixture) {
    state.SkipWithError("no fixture store");
    return;
  }
  RawDatabase db = RawDatabase::open(fixture->path, false);
  sqlite3_stmt* select = db.prepare(itemSelect() + " WHERE ZNUMBER >= ? AND ZNUMBER < ?");
  for (auto _ : state) {
    std::vector<RawItem> rows;
    double sum = 0;
    const Clock::time_point start = Clock::now();
    sqlite3_bind_int64(select, 1, kRangeStart);
    sqlite3_bind_int64(select, 2, kRangeStart + kFetchCount);
    while (sqlite3_step(select) == SQLITE_ROW) {
      decodeItem(select, rows.emplace_back());
      sum += rows.back().amount;
    }
    sqlite3_reset(select);
    state.SetIterationTime(secondsSince(start));
    benchmark::DoNotOptimize(sum);
    if (rows.size() != size_t(kFetchCount)) {
      state.SkipWithError("the SELECT gave another number of rows");
      break;
    }
  }
  sqlite3_finalize(select);
}

}  // namespace

void registerFetchBenchmarks() {
  for (auto [name, function] : {std::pair{"FetchByPredicate/ours", &BM_FetchByPredicate_Ours},
                                std::pair{"FetchByPredicate/baseline", &BM_FetchByPredicate_Baseline},
                                std::pair{"FetchMemoryPath/ours", &BM_FetchMemoryPath_Ours}}) {
    benchmark::RegisterBenchmark(name, function)->UseManualTime()->MinTime(1.0)->Unit(benchmark::kMillisecond);
  }
}

}  // namespace ogbench
