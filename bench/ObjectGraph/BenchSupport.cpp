// BenchSupport: the object-graph benchmarks' fixture, stacks, raw-SQLite baseline helpers and
// results.
#include "BenchSupport.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/ModelLayout-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace ogbench {

// MARK: Model and values

Ref<NSManagedObjectModel> model() {
  static const Ref<NSManagedObjectModel> made = [] {
    objectgraph::ModelBuilder b;
    b.entity(u"Item"_qs);
    b.attribute(u"number"_qs, NSInteger64AttributeType).indexed();
    b.attribute(u"amount"_qs, NSDoubleAttributeType);
    b.attribute(u"name"_qs, NSStringAttributeType);
    b.attribute(u"date"_qs, NSDateAttributeType);
    b.toOne(u"parent"_qs, u"Parent"_qs).inverse(u"items"_qs);
    b.entity(u"Parent"_qs).attribute(u"title"_qs, NSStringAttributeType);
    b.toMany(u"items"_qs, u"Item"_qs).inverse(u"parent"_qs);
    QString problem;
    Ref<NSManagedObjectModel> built = b.build(&problem);
    if (!built) {
      std::fprintf(stderr, "ObjectGraphBench: the fixture model was refused: %s\n", qPrintable(problem));
      std::abort();
    }
    return built;
  }();
  return made;
}

const std::vector<ItemValues>& itemValues() {
  static const std::vector<ItemValues> values = [] {
    std::vector<ItemValues> v;
    v.reserve(kItemCount);
    for (int i = 0; i < kItemCount; ++i) {
      // 7919 is prime to kItemCount: i ↦ i·7919 mod n is a permutation.
      const int64_t number = kNumberBase + (int64_t(i) * 7919) % kItemCount;
      v.push_back({number, i * 0.25 + 0.1, QStringLiteral("Item %1").arg(i, 7, 10, QLatin1Char('0')),
                   700'000'000.0 + i * 60.0, i % kParentCount});
    }
    return v;
  }();
  return values;
}

QString parentTitle(int index) { return QStringLiteral("Parent %1").arg(index, 5, 10, QLatin1Char('0')); }

// MARK: Files

namespace {

std::unique_ptr<QTemporaryDir>& folder() {
  static std::unique_ptr<QTemporaryDir> dir;
  return dir;
}

std::unique_ptr<Fixture>& sqliteFixtureSlot() {
  static std::unique_ptr<Fixture> fixture;
  return fixture;
}

std::unique_ptr<Fixture>& memoryFixtureSlot() {
  static std::unique_ptr<Fixture> fixture;
  return fixture;
}

}  // namespace

QString temporaryPath(const QString& name) {
  std::unique_ptr<QTemporaryDir>& dir = folder();
  if (!dir) {
    dir = std::make_unique<QTemporaryDir>();
    if (!dir->isValid()) {
      std::fprintf(stderr, "ObjectGraphBench: no temporary folder: %s\n", qPrintable(dir->errorString()));
      std::abort();
    }
  }
  return dir->filePath(name);
}

void cleanup() {
  memoryFixtureSlot().reset();
  sqliteFixtureSlot().reset();
  folder().reset();  // removes the folder and everything in it
}

// MARK: Our stacks

Stack openStack(const QString& storeType, const QString& path, Ref<NSError>* error) {
  Stack stack;
  stack.coordinator = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model());
  if (!stack.coordinator) return stack;
  const Ref<NSURL> url = path.isEmpty() ? nullptr : NSURL::fileURLWithPath(path);
  stack.store =
      stack.coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(storeType, QString(), url, nullptr, error);
  return stack;
}

std::string errorText(const Ref<NSError>& error) {
  if (!error) return "no error given";
  QString text = Boxing<QString>::unbox(error->userInfo()->objectForKey(Id(u"NSDebugDescription"_qs)));
  if (text.isEmpty()) text = error->localizedDescription();
  return QStringLiteral("%1 %2: %3").arg(error->domain()).arg(error->code()).arg(text).toStdString();
}

Ref<NSManagedObjectContext> newContext(const Stack& stack) {
  Ref<NSManagedObjectContext> context = NSManagedObjectContext::alloc()->initWithConcurrencyType(NSMainQueueConcurrencyType);
  context->setPersistentStoreCoordinator(stack.coordinator);
  return context;
}

bool sqliteStoreAvailable(QString* reason) {
  static const QString problem = [] {
    Ref<NSError> error;
    const QString path = temporaryPath(u"probe.sqlite"_qs);
    Stack stack = openStack(NSSQLiteStoreType, path, &error);
    QString why;
    if (!stack.coordinator) {
      why = u"no coordinator over the fixture model"_qs;
    } else if (!stack.store) {
      why = QStringLiteral("adding a \"SQLite\" store failed: %1").arg(QString::fromStdString(errorText(error)));
    }
    stack = Stack();
    QFile::remove(path);
    return why;
  }();
  if (reason) *reason = problem;
  return problem.isEmpty();
}

bool requireSQLiteStore(benchmark::State& state) {
  QString reason;
  if (sqliteStoreAvailable(&reason)) return true;
  const std::string message = "skipped: the SQLite store type is not available yet (" + reason.toStdString() + ")";
  state.SkipWithError(message.c_str());
  return false;
}

void insertFixture(NSManagedObjectContext* context, std::vector<Ref<NSManagedObject>>* items) {
  const Ref<NSManagedObjectContext> in(context);
  std::vector<Ref<NSManagedObject>> parents;
  parents.reserve(kParentCount);
  for (int p = 0; p < kParentCount; ++p) {
    Ref<NSManagedObject> parent = NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Parent"_qs, in);
    parent->setValueForKey(Id(parentTitle(p)), u"title"_qs);
    parents.push_back(parent);
  }
  if (items) items->reserve(kItemCount);
  const QString number = u"number"_qs, amount = u"amount"_qs, name = u"name"_qs, date = u"date"_qs,
                parentKey = u"parent"_qs;
  for (const ItemValues& v : itemValues()) {
    Ref<NSManagedObject> item = NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Item"_qs, in);
    item->setValueForKey(Id(NSNumber::numberWithLongLong(v.number)), number);
    item->setValueForKey(Id(NSNumber::numberWithDouble(v.amount)), amount);
    item->setValueForKey(Id(v.name), name);
    item->setValueForKey(Id(NSDate::dateWithTimeIntervalSinceReferenceDate(v.date)), date);
    item->setValueForKey(Id(parents[v.parent]), parentKey);
    if (items) items->push_back(item);
  }
}

Ref<NSManagedObjectID> objectIDForKey(const Stack& stack, const QString& entity, int64_t key) {
  const QString uri = QStringLiteral("x-coredata://%1/%2/p%3").arg(stack.store->identifier(), entity).arg(key);
  return stack.coordinator->managedObjectIDForURIRepresentation(NSURL::URLWithString(uri));
}

// MARK: Shared fixtures

namespace {

// Keys as our save gave them, read back from the saved objects.
void recordKeys(Fixture& fixture, const std::vector<Ref<NSManagedObject>>& items) {
  fixture.itemKeys.reserve(items.size());
  std::vector<int64_t> parentKeyOf(kParentCount, 0);
  for (size_t i = 0; i < items.size(); ++i) {
    fixture.itemKeys.push_back(items[i]->objectID()->key());
    const int p = itemValues()[i].parent;
    if (!parentKeyOf[p]) {
      const Ref<NSManagedObject> parent = items[i]->valueForKey(u"parent"_qs).as<NSManagedObject>();
      parentKeyOf[p] = parent ? parent->objectID()->key() : 0;
    }
  }
  fixture.parentKeys = parentKeyOf;
}

std::unique_ptr<Fixture> fillOurs(const QString& storeType, const QString& path) {
  auto fixture = std::make_unique<Fixture>();
  fixture->path = path;
  fixture->storeType = storeType;
  fixture->madeByOurs = true;
  Ref<NSError> error;
  fixture->stack = openStack(storeType, path, &error);
  if (!fixture->stack.store) {
    std::fprintf(stderr, "ObjectGraphBench: no %s store for the fixture: %s\n", qPrintable(storeType),
                 errorText(error).c_str());
    return nullptr;
  }
  Ref<NSManagedObjectContext> context = newContext(fixture->stack);
  std::vector<Ref<NSManagedObject>> items;
  insertFixture(context.get(), &items);
  if (!context->saveError(&error)) {
    std::fprintf(stderr, "ObjectGraphBench: saving the fixture failed: %s\n", errorText(error).c_str());
    return nullptr;
  }
  recordKeys(*fixture, items);
  return fixture;
}

// The schema entries (type and name, in name order) of a file, to compare ours with the baseline's.
std::vector<std::string> schemaOf(const RawDatabase& db) {
  std::vector<std::string> names;
  sqlite3_stmt* s = db.prepare("SELECT type || ' ' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY 1");
  while (sqlite3_step(s) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
  sqlite3_finalize(s);
  return names;
}

int64_t countOf(const RawDatabase& db, const char* table) {
  sqlite3_stmt* s = db.prepare(std::string("SELECT COUNT(*) FROM ") + table);
  const int64_t n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
  sqlite3_finalize(s);
  return n;
}

// Our file must hold what the baseline writes, in the same tables and indexes, or the
// comparison means nothing: differences are printed as findings.
void checkOursAgainstBaseline(const Fixture& fixture) {
  RawDatabase ours = RawDatabase::open(fixture.path, false);
  const QString reference = temporaryPath(u"schema-reference.sqlite"_qs);
  std::vector<std::string> expected;
  {
    RawDatabase raw = RawDatabase::open(reference, true);
    createRawSchema(raw);
    expected = schemaOf(raw);
  }
  QFile::remove(reference);
  const std::vector<std::string> actual = schemaOf(ours);
  if (actual != expected) {
    std::string text = "our store's schema differs from the baseline's:";
    for (const std::string& s : actual) text += " [" + s + "]";
    text += " versus";
    for (const std::string& s : expected) text += " [" + s + "]";
    noteFinding(text);
  }
  if (countOf(ours, "ZITEM") != kItemCount || countOf(ours, "ZPARENT") != kParentCount) {
    noteFinding("our saved fixture does not hold " + std::to_string(kItemCount) + " items and " +
                std::to_string(kParentCount) + " parents");
  }
}

}  // namespace

const Fixture* sqliteFixture() {
  std::unique_ptr<Fixture>& slot = sqliteFixtureSlot();
  static bool tried = false;
  if (slot || tried) return slot.get();
  tried = true;
  const QString path = temporaryPath(u"fixture.sqlite"_qs);
  if (sqliteStoreAvailable()) {
    slot = fillOurs(NSSQLiteStoreType, path);
    if (slot) checkOursAgainstBaseline(*slot);
    return slot.get();
  }
  // Without our store the baselines still run, over a file they write themselves.
  auto fixture = std::make_unique<Fixture>();
  fixture->path = path;
  fixture->storeType = NSSQLiteStoreType;
  RawDatabase db = RawDatabase::open(path, true);
  createRawSchema(db);
  insertRawFixture(db);
  for (int i = 0; i < kItemCount; ++i) fixture->itemKeys.push_back(i + 1);
  for (int p = 0; p < kParentCount; ++p) fixture->parentKeys.push_back(p + 1);
  slot = std::move(fixture);
  return slot.get();
}

const Fixture* memoryFixture() {
  if (sqliteStoreAvailable()) return sqliteFixture();
  std::unique_ptr<Fixture>& slot = memoryFixtureSlot();
  static bool tried = false;
  if (slot || tried) return slot.get();
  tried = true;
  slot = fillOurs(NSInMemoryStoreType, QString());
  return slot.get();
}

// MARK: Raw SQLite

RawDatabase RawDatabase::open(const QString& path, bool create) {
  RawDatabase db;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(path.toUtf8().constData(), &db.db_, flags, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "ObjectGraphBench: cannot open %s: %s\n", qPrintable(path), sqlite3_errmsg(db.db_));
    std::abort();
  }
  db.exec("PRAGMA busy_timeout=10000");
  db.exec("PRAGMA foreign_keys=OFF");
  db.exec("PRAGMA journal_mode=DELETE");
  db.exec("PRAGMA synchronous=EXTRA");
  return db;
}

RawDatabase& RawDatabase::operator=(RawDatabase&& other) noexcept {
  if (this != &other) {
    if (db_) sqlite3_close_v2(db_);
    db_ = other.db_;
    other.db_ = nullptr;
  }
  return *this;
}

RawDatabase::~RawDatabase() {
  if (db_) sqlite3_close_v2(db_);
}

void RawDatabase::exec(const char* sql) const {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::fprintf(stderr, "ObjectGraphBench: %s failed: %s\n", sql, message ? message : "?");
    std::abort();
  }
}

sqlite3_stmt* RawDatabase::prepare(const std::string& sql) const {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v3(db_, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "ObjectGraphBench: preparing %s failed: %s\n", sql.c_str(), sqlite3_errmsg(db_));
    std::abort();
  }
  return statement;
}

namespace {

// The layout of the frozen model (a coordinator freezes it first).
const objectgraph::ModelLayout& layout() {
  static const std::unique_ptr<objectgraph::ModelLayout> made = [] {
    const Ref<NSPersistentStoreCoordinator> freezer =
        NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model());
    return objectgraph::ModelLayout::compute(model().get());
  }();
  return *made;
}

}  // namespace

int64_t entityNumber(const QString& entity) {
  for (const objectgraph::EntityLayout& e : layout().entities()) {
    if (e.entity->name() == entity) return e.entityNumber;
  }
  return 0;
}

void createRawSchema(const RawDatabase& db) {
  std::string sql = "BEGIN;";
  for (const objectgraph::TableLayout& table : layout().tables()) {
    sql += "CREATE TABLE " + table.name.toStdString() + " (Z_PK INTEGER PRIMARY KEY, Z_ENT INTEGER, Z_OPT INTEGER";
    for (const objectgraph::ColumnLayout& column : table.columns) {
      sql += ", " + column.name.toStdString() + " " + column.type.toStdString();
    }
    sql += ");";
  }
  for (const objectgraph::IndexLayout& index : layout().indexes()) {
    sql += "CREATE INDEX " + index.name.toStdString() + " ON " + index.table.toStdString() + " (";
    for (size_t i = 0; i < index.columns.size(); ++i) sql += (i ? ", " : "") + index.columns[i].toStdString();
    sql += ");";
  }
  sql += "CREATE TABLE Z_PRIMARYKEY (Z_ENT INTEGER PRIMARY KEY, Z_NAME VARCHAR, Z_SUPER INTEGER, Z_MAX INTEGER);";
  for (const objectgraph::EntityLayout& e : layout().entities()) {
    sql += "INSERT INTO Z_PRIMARYKEY VALUES (" + std::to_string(e.entityNumber) + ", '" +
           e.entity->name().toStdString() + "', " + std::to_string(e.superNumber) + ", 0);";
  }
  sql += "CREATE TABLE Z_METADATA (Z_VERSION INTEGER PRIMARY KEY, Z_UUID VARCHAR(255), Z_PLIST BLOB);";
  sql += "CREATE TABLE Z_MODELCACHE (Z_CONTENT BLOB);";
  sql += "COMMIT;";
  db.exec(sql.c_str());
}

void insertRawFixture(const RawDatabase& db) {
  const int64_t itemEntity = entityNumber(u"Item"_qs), parentEntity = entityNumber(u"Parent"_qs);
  db.exec("BEGIN IMMEDIATE");
  sqlite3_stmt* parents = db.prepare("INSERT INTO ZPARENT (Z_PK, Z_ENT, Z_OPT, ZTITLE) VALUES (?, ?, ?, ?)");
  for (int p = 0; p < kParentCount; ++p) {
    const QByteArray title = parentTitle(p).toUtf8();
    sqlite3_bind_int64(parents, 1, p + 1);
    sqlite3_bind_int64(parents, 2, parentEntity);
    sqlite3_bind_int64(parents, 3, 1);
    sqlite3_bind_text(parents, 4, title.constData(), int(title.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(parents) != SQLITE_DONE) std::abort();
    sqlite3_reset(parents);
  }
  sqlite3_finalize(parents);
  sqlite3_stmt* items = db.prepare(
      "INSERT INTO ZITEM (Z_PK, Z_ENT, Z_OPT, ZNUMBER, ZAMOUNT, ZNAME, ZDATE, ZPARENT) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  int64_t key = 0;
  for (const ItemValues& v : itemValues()) {
    const QByteArray name = v.name.toUtf8();
    sqlite3_bind_int64(items, 1, ++key);
    sqlite3_bind_int64(items, 2, itemEntity);
    sqlite3_bind_int64(items, 3, 1);
    sqlite3_bind_int64(items, 4, v.number);
    sqlite3_bind_double(items, 5, v.amount);
    sqlite3_bind_text(items, 6, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(items, 7, v.date);
    sqlite3_bind_int64(items, 8, v.parent + 1);
    if (sqlite3_step(items) != SQLITE_DONE) std::abort();
    sqlite3_reset(items);
  }
  sqlite3_finalize(items);
  sqlite3_stmt* max = db.prepare("UPDATE Z_PRIMARYKEY SET Z_MAX=? WHERE Z_ENT=?");
  for (const auto& [entity, count] : {std::pair{itemEntity, int64_t(kItemCount)}, std::pair{parentEntity, int64_t(kParentCount)}}) {
    sqlite3_bind_int64(max, 1, count);
    sqlite3_bind_int64(max, 2, entity);
    if (sqlite3_step(max) != SQLITE_DONE) std::abort();
    sqlite3_reset(max);
  }
  sqlite3_finalize(max);
  db.exec("COMMIT");
}

std::string itemSelect() { return "SELECT Z_PK, Z_ENT, Z_OPT, ZNUMBER, ZAMOUNT, ZNAME, ZDATE, ZPARENT FROM ZITEM"; }

void decodeItem(sqlite3_stmt* s, RawItem& item) {
  item.pk = sqlite3_column_int64(s, 0);
  item.ent = sqlite3_column_int64(s, 1);
  item.opt = sqlite3_column_int64(s, 2);
  item.number = sqlite3_column_int64(s, 3);
  item.amount = sqlite3_column_double(s, 4);
  item.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 5)), sqlite3_column_bytes(s, 5));
  item.date = sqlite3_column_double(s, 6);
  item.parent = sqlite3_column_int64(s, 7);
}

// MARK: Measuring

size_t heapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

void settleHeap() { malloc_trim(0); }

// MARK: Results

namespace {
std::vector<MemoryLine>& memoryLines() {
  static std::vector<MemoryLine> lines;
  return lines;
}
std::vector<std::string>& findingLines() {
  static std::vector<std::string> lines;
  return lines;
}
}  // namespace

void noteMemoryResult(const std::string& name, const std::string& figures, const std::string& goal, bool met) {
  memoryLines().push_back({name, figures, goal, met});
}
void noteFinding(const std::string& text) { findingLines().push_back(text); }
const std::vector<MemoryLine>& memoryResults() { return memoryLines(); }
const std::vector<std::string>& findings() { return findingLines(); }

}  // namespace ogbench
