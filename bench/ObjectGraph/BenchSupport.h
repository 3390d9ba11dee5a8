// BenchSupport: what the object-graph benchmarks share: the fixture model and its values, the
// store files in one temporary folder, our coordinator stacks, the raw-SQLite baseline's
// schema and row decoding, heap readings and the results table printed at the end.
#pragma once

#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectContext.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectModel.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"

#include <QString>

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace benchmark {
class State;
}

namespace ogbench {

constexpr int kItemCount = 100'000;
constexpr int kParentCount = 100;
constexpr int kFetchCount = 1'000;   // rows of one range fetch
constexpr int kFaultCount = 10'000;  // faults fired one by one, or in one batch

// MARK: Model and values

// "Item" (the fixture entity): "number" (64-bit integer, indexed), "amount" (double), "name"
// (12 characters), "date", "parent" (to-one to "Parent", inverse "items"). "Parent": "title".
// One model for the whole run (a coordinator freezes it; every stack shares it).
Ref<NSManagedObjectModel> model();

// The values of item i (0 ≤ i < kItemCount). Numbers are a permutation of
// kNumberBase + [0, kItemCount), so a range of kFetchCount numbers matches exactly that many
// rows, scattered over the table rather than adjacent.
constexpr int64_t kNumberBase = 1'000'000'000'000;
struct ItemValues {
  int64_t number;
  double amount;
  QString name;  // 12 characters
  double date;   // seconds since the reference date
  int parent;    // index of its parent, 0 ≤ parent < kParentCount
};
const std::vector<ItemValues>& itemValues();
QString parentTitle(int index);
// The first number of the range the fetch benchmarks select.
constexpr int64_t kRangeStart = kNumberBase + 40'000;

// MARK: Files

// A path in the run's temporary folder (a QTemporaryDir, removed by cleanup()).
QString temporaryPath(const QString& name);
// Closes the shared fixtures and removes the temporary folder.
void cleanup();

// MARK: Our stacks

struct Stack {
  Ref<NSPersistentStoreCoordinator> coordinator;
  Ref<NSPersistentStore> store;
};
// A coordinator over the shared model with one store of the type ("SQLite" at path,
// "InMemory" without a URL); store nil with *error when adding failed.
Stack openStack(const QString& storeType, const QString& path, Ref<NSError>* error);
// One line: the error's code and debug description (or localized description).
std::string errorText(const Ref<NSError>& error);
// A main-queue context (the benchmarks run on the main thread).
Ref<NSManagedObjectContext> newContext(const Stack& stack);
// Whether stores of the "SQLite" type can be added yet; *reason says why not.
bool sqliteStoreAvailable(QString* reason = nullptr);
// Skips the benchmark with a clear message when the SQLite store type is missing.
bool requireSQLiteStore(benchmark::State& state);

// Inserts the parents and items through the public API (KVC setters, the to-one set from
// the item's side, so the inverse set is maintained). Items land in *items when given.
void insertFixture(NSManagedObjectContext* context, std::vector<Ref<NSManagedObject>>* items = nullptr);

// A fresh ID of the store's object through its URI, as callers holding URIs make them.
Ref<NSManagedObjectID> objectIDForKey(const Stack& stack, const QString& entity, int64_t key);

// MARK: Shared fixtures

// One store with kParentCount parents and kItemCount items.
struct Fixture {
  QString path;                  // empty for the in-memory store
  QString storeType;
  bool madeByOurs = false;       // else written by the raw baseline (no SQLite store type yet)
  Stack stack;                   // ours, when the store type is available
  std::vector<int64_t> itemKeys;    // Z_PK of item i
  std::vector<int64_t> parentKeys;  // Z_PK of parent i
};
// The SQLite file the fetch and fault benchmarks read (ours and the baseline read the same
// file, through their own connections). nil when it could not be made.
const Fixture* sqliteFixture();
// The store the memory benchmarks use: the SQLite fixture when that store type exists, else
// an in-memory store holding the same graph.
const Fixture* memoryFixture();

// MARK: Raw SQLite (the baselines)

// An open raw connection with the store pragmas (journal_mode DELETE, synchronous EXTRA,
// foreign_keys OFF, busy_timeout 10000); closed by the destructor.
class RawDatabase {
public:
  static RawDatabase open(const QString& path, bool create);
  RawDatabase() = default;
  RawDatabase(RawDatabase&& other) noexcept : db_(other.db_) { other.db_ = nullptr; }
  RawDatabase& operator=(RawDatabase&& other) noexcept;
  ~RawDatabase();
  sqlite3* handle() const { return db_; }
  explicit operator bool() const { return db_ != nullptr; }
  // Runs SQL without values; aborts the run on failure (a broken baseline measures nothing).
  void exec(const char* sql) const;
  sqlite3_stmt* prepare(const std::string& sql) const;  // aborts on failure

private:
  sqlite3* db_ = nullptr;
};

// The tables and indexes our layout gives the model (Z_PRIMARYKEY with one row per entity,
// Z_METADATA and Z_MODELCACHE as empty tables), so the baseline writes the same indexes.
void createRawSchema(const RawDatabase& db);
// One transaction, one prepared INSERT per row with the same columns (Z_PK, Z_ENT, Z_OPT
// included), then the Z_MAX updates; the keys are 1…n in insertion order.
void insertRawFixture(const RawDatabase& db);
// Z_ENT of the entities in the layout.
int64_t entityNumber(const QString& entity);

// Every column of an item row, decoded.
struct RawItem {
  int64_t pk = 0, ent = 0, opt = 0, number = 0;
  double amount = 0;
  QString name;
  double date = 0;
  int64_t parent = 0;
};
// "SELECT <every item column> FROM ZITEM": append a WHERE clause.
std::string itemSelect();
void decodeItem(sqlite3_stmt* statement, RawItem& item);

// MARK: Measuring

using Clock = std::chrono::steady_clock;
inline double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}
// Bytes in use on the heap (mallinfo2: allocated chunks plus mmapped blocks). main() limits
// malloc to one arena, so every thread's allocations are counted.
size_t heapInUse();
// Trims free memory back, so a reading is not the previous step's leftovers.
void settleHeap();

// MARK: Results

// A line of the memory table: what was measured, the figure and the goal, printed at the end.
void noteMemoryResult(const std::string& name, const std::string& figures, const std::string& goal, bool met);
void noteFinding(const std::string& text);
struct MemoryLine {
  std::string name, figures, goal;
  bool met;
};
const std::vector<MemoryLine>& memoryResults();
const std::vector<std::string>& findings();

// Registration, in the order the table lists them.
void registerInsertBenchmarks();
void registerFetchBenchmarks();
void registerFaultBenchmarks();
void registerMemoryBenchmarks();

}  // namespace ogbench
