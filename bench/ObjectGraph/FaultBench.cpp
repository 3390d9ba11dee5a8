// FaultBench: 10,000 items faulted in one by one (objectWithID, then a read) against a prepared
// SELECT … WHERE Z_PK=? per key; and the same 10,000 in one "self IN %@" fetch against one
// prepared SELECT over the key list.
#include "BenchSupport.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

namespace ogbench {
namespace {

// Every tenth item, in a shuffled order (the same for ours and the baseline), so reads jump
// about the table as a caller following relationships would.
std::vector<int64_t> faultKeys(const Fixture& fixture) {
  std::vector<int64_t> keys;
  for (int i = 0; i < kItemCount && int(keys.size()) < kFaultCount; i += kItemCount / kFaultCount) {
    keys.push_back(fixture.itemKeys[i]);
  }
  std::mt19937 random(7);
  std::shuffle(keys.begin(), keys.end(), random);
  return keys;
}

const Fixture* ourFixture(benchmark::State& state) {
  if (!requireSQLiteStore(state)) return nullptr;
  const Fixture* fixture = sqliteFixture();
  if (!fixture || !fixture->madeByOurs) {
    state.SkipWithError("no fixture store");
    return nullptr;
  }
  return fixture;
}

// IDs are made beforehand: callers faulting objects in hold their IDs already.
std::vector<Ref<NSManagedObjectID>> faultIDs(const Fixture& fixture) {
  std::vector<Ref<NSManagedObjectID>> ids;
  for (int64_t key : faultKeys(fixture)) ids.push_back(objectIDForKey(fixture.stack, u"Item"_qs, key));
  return ids;
}

// Timed: objectWithID and one attribute read per ID (the read fires the fault). A new
// context per round, so every object starts as a fault.
void BM_FaultIn_Ours(benchmark::State& state) {
  const Fixture* fixture = ourFixture(state);
  if (!fixture) return;
  const std::vector<Ref<NSManagedObjectID>> ids = faultIDs(*fixture);
  const QString amount = u"amount"_qs;
  for (auto _ : state) {
    Ref<NSManagedObjectContext> context = newContext(fixture->stack);
    std::vector<Ref<NSManagedObject>> objects;
    objects.reserve(ids.size());
    double sum = 0;
    const Clock::time_point start = Clock::now();
    for (const Ref<NSManagedObjectID>& id : ids) {
      Ref<NSManagedObject> o = context->objectWithID(id);
      sum += Boxing<double>::unbox(o->valueForKey(amount));
      objects.push_back(std::move(o));
    }
    state.SetIterationTime(secondsSince(start));
    benchmark::DoNotOptimize(sum);
  }
}

// Timed: bind, step, decode every column and reset, per key.
void BM_FaultIn_Baseline(benchmark::State& state) {
  const Fixture* fixture = sqliteFixture();
  if (!fixture) {
    state.SkipWithError("no fixture store");
    return;
  }
  const std::vector<int64_t> keys = faultKeys(*fixture);
  RawDatabase db = RawDatabase::open(fixture->path, false);
  sqlite3_stmt* select = db.prepare(itemSelect() + " WHERE Z_PK=?");
  for (auto _ : state) {
    std::vector<RawItem> rows;
    rows.reserve(keys.size());
    double sum = 0;
    const Clock::time_point start = Clock::now();
    for (int64_t key : keys) {
      sqlite3_bind_int64(select, 1, key);
      if (sqlite3_step(select) == SQLITE_ROW) {
        decodeItem(select, rows.emplace_back());
        sum += rows.back().amount;
      }
      sqlite3_reset(select);
    }
    state.SetIterationTime(secondsSince(start));
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(select);
}

// Timed: the "self IN %@" fetch over the registered faults and one attribute read of each.
// Not timed: registering the faults (objectWithID), which the caller has done already.
void BM_BatchFaulting_Ours(benchmark::State& state) {
  const Fixture* fixture = ourFixture(state);
  if (!fixture) return;
  const std::vector<Ref<NSManagedObjectID>> ids = faultIDs(*fixture);
  const QString amount = u"amount"_qs;
  for (auto _ : state) {
    Ref<NSManagedObjectContext> context = newContext(fixture->stack);
    std::vector<Id> faults;
    faults.reserve(ids.size());
    for (const Ref<NSManagedObjectID>& id : ids) faults.emplace_back(context->objectWithID(id));
    const Ref<NSArray> list = NSArray::arrayWithVector(faults);
    Ref<NSError> error;
    Ref<NSArray> result;
    double sum = 0;
    {
      const Clock::time_point start = Clock::now();
      Ref<NSFetchRequest> request = NSFetchRequest::fetchRequestWithEntityName(u"Item"_qs);
      request->setPredicate(NSPredicate::predicateWithFormatArgumentArray(u"self IN %@"_qs, NSArray::of({Id(list)})));
      result = context->executeFetchRequestError(request, &error);
      const uint64_t count = result ? result->count() : 0;
      for (uint64_t i = 0; i < count; ++i) {
        sum += Boxing<double>::unbox(result->objectAtIndex(i).as<NSManagedObject>()->valueForKey(amount));
      }
      state.SetIterationTime(secondsSince(start));
    }
    benchmark::DoNotOptimize(sum);
    if (!result || result->count() != ids.size()) {
      const std::string message = result ? "the fetch gave " + std::to_string(result->count()) + " objects"
                                         : "the fetch failed: " + errorText(error);
      state.SkipWithError(message.c_str());
      break;
    }
  }
}

// Timed: binding the 10,000 keys to one prepared "Z_PK IN (?, …)", stepping and decoding.
void BM_BatchFaulting_Baseline(benchmark::State& state) {
  const Fixture* fixture = sqliteFixture();
  if (!fixture) {
    state.SkipWithError("no fixture store");
    return;
  }
  const std::vector<int64_t> keys = faultKeys(*fixture);
  RawDatabase db = RawDatabase::open(fixture->path, false);
  if (sqlite3_limit(db.handle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1) < int(keys.size())) {
    state.SkipWithError("SQLite allows fewer variables than keys");
    return;
  }
  std::string sql = itemSelect() + " WHERE Z_PK IN (";
  for (size_t i = 0; i < keys.size(); ++i) sql += i ? ",?" : "?";
  sql += ")";
  sqlite3_stmt* select = db.prepare(sql);
  for (auto _ : state) {
    std::vector<RawItem> rows;
    rows.reserve(keys.size());
    double sum = 0;
    const Clock::time_point start = Clock::now();
    for (size_t i = 0; i < keys.size(); ++i) sqlite3_bind_int64(select, int(i + 1), keys[i]);
    while (sqlite3_step(select) == SQLITE_ROW) {
      decodeItem(select, rows.emplace_back());
      sum += rows.back().amount;
    }
    sqlite3_reset(select);
    state.SetIterationTime(secondsSince(start));
    benchmark::DoNotOptimize(sum);
    if (rows.size() != keys.size()) {
      state.SkipWithError("the SELECT gave another number of rows");
      break;
    }
  }
  sqlite3_finalize(select);
}

}  // namespace

void registerFaultBenchmarks() {
  for (auto [name, function] : {std::pair{"FaultIn/ours", &BM_FaultIn_Ours}, std::pair{"FaultIn/baseline", &BM_FaultIn_Baseline},
                                std::pair{"BatchFaulting/ours", &BM_BatchFaulting_Ours},
                                std::pair{"BatchFaulting/baseline", &BM_BatchFaulting_Baseline}}) {
    benchmark::RegisterBenchmark(name, function)->UseManualTime()->MinTime(1.0)->Unit(benchmark::kMillisecond);
  }
}

}  // namespace ogbench
