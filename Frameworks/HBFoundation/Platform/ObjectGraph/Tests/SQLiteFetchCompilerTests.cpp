// SQLiteFetchCompiler: predicates and sorts compiled to SQL and run over tables made from a
// model's layout, each answer checked against the keys the in-memory evaluation gives.
#include "HBFoundation/Platform/ObjectGraph/SQLiteFetchCompiler-Internal.h"

#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSCompoundPredicate.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSNull.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSSortDescriptor.h"
#include "HBFoundation/Platform/Foundation/NSString.h"
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/ModelFreezer-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/ModelLayout-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceErrors.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteConnection-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteSchema-Internal.h"
#include "HBFoundation/Platform/Runtime/NSClass.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace objectgraph;

namespace {

// Person → employer (Company) → city → country → region: four to-one hops; Person.projects ⟷
// Project.members (many-to-many); Person.manager ⟷ reports (one-to-many); Employee under Person.
Ref<NSManagedObjectModel> makeFetchModel() {
  ModelBuilder b;
  b.entity(u"Person"_qs).attribute(u"name"_qs, NSStringAttributeType);
  b.attribute(u"age"_qs, NSInteger64AttributeType);
  b.attribute(u"score"_qs, NSDoubleAttributeType);
  b.attribute(u"birth"_qs, NSDateAttributeType);
  b.attribute(u"note"_qs, NSStringAttributeType).transient();
  b.toOne(u"employer"_qs, u"Company"_qs).inverse(u"staff"_qs);
  b.toOne(u"partner"_qs, u"Person"_qs).inverse(u"partner"_qs);
  b.toOne(u"manager"_qs, u"Person"_qs).inverse(u"reports"_qs);
  b.toMany(u"reports"_qs, u"Person"_qs).inverse(u"manager"_qs);
  b.toMany(u"projects"_qs, u"Project"_qs).inverse(u"members"_qs);
  b.entity(u"Employee"_qs).parent(u"Person"_qs).attribute(u"badge"_qs, NSInteger64AttributeType);
  b.entity(u"Company"_qs).attribute(u"name"_qs, NSStringAttributeType);
  b.toOne(u"city"_qs, u"City"_qs).inverse(u"companies"_qs);
  b.toMany(u"staff"_qs, u"Person"_qs).inverse(u"employer"_qs);
  b.entity(u"City"_qs).attribute(u"name"_qs, NSStringAttributeType);
  b.toOne(u"country"_qs, u"Country"_qs).inverse(u"cities"_qs);
  b.toMany(u"companies"_qs, u"Company"_qs).inverse(u"city"_qs);
  b.entity(u"Country"_qs).attribute(u"name"_qs, NSStringAttributeType);
  b.toOne(u"region"_qs, u"Region"_qs).inverse(u"countries"_qs);
  b.toMany(u"cities"_qs, u"City"_qs).inverse(u"country"_qs);
  b.entity(u"Region"_qs).attribute(u"name"_qs, NSStringAttributeType);
  b.toMany(u"countries"_qs, u"Country"_qs).inverse(u"region"_qs);
  b.entity(u"Project"_qs).attribute(u"title"_qs, NSStringAttributeType);
  b.toMany(u"members"_qs, u"Person"_qs).inverse(u"projects"_qs);
  QString problem;
  Ref<NSManagedObjectModel> model = b.build(&problem);
  EXPECT_TRUE(model) << problem.toStdString();
  EXPECT_TRUE(ModelFreezer::freeze(model, &problem)) << problem.toStdString();
  return model;
}

SQLiteColumnType columnType(const QString& type) {
  if (type == u"INTEGER"_qs) return SQLiteColumnType::Integer;
  if (type == u"REAL"_qs) return SQLiteColumnType::Real;
  if (type == u"NUMERIC"_qs) return SQLiteColumnType::Numeric;
  if (type == u"TEXT"_qs) return SQLiteColumnType::Text;
  return SQLiteColumnType::Blob;
}

struct Value {
  enum { Null, Integer, Real, Text } kind = Null;
  int64_t i = 0;
  double d = 0;
  QString s;
  Value() = default;
  Value(int v) : kind(Integer), i(v) {}
  Value(double v) : kind(Real), d(v) {}
  Value(const char16_t* v) : kind(Text), s(QString::fromUtf16(v)) {}
};

class SQLiteFetchCompilerTest : public ::testing::Test {
protected:
  void SetUp() override {
    model = makeFetchModel();
    ASSERT_TRUE(model);
    layout = &ModelFreezer::layout(model.get());
    numbering = std::make_unique<LayoutEntityNumbering>(*layout);
    Ref<NSError> error;
    connection = SQLiteConnection::open(folder.filePath(u"fetch.sqlite"_qs), SQLiteOpenMode::ReadWriteCreate,
                                        SQLiteOpenOptions{}, &error);
    ASSERT_TRUE(connection) << NS::description(error).toStdString();
    for (const TableLayout& table : layout->tables()) {
      std::vector<SQLiteColumn> columns = {{u"Z_PK"_qs, SQLiteColumnType::IntegerPrimaryKey},
                                           {u"Z_ENT"_qs, SQLiteColumnType::Integer},
                                           {u"Z_OPT"_qs, SQLiteColumnType::Integer}};
      for (const ColumnLayout& column : table.columns) columns.push_back({column.name, columnType(column.type)});
      ASSERT_TRUE(SQLiteSchema::createTable(*connection, table.name, columns, &error));
    }
    for (const JoinTableLayout& table : layout->joinTables()) {
      ASSERT_TRUE(SQLiteSchema::createTable(
          *connection, table.name,
          {{table.firstColumn, SQLiteColumnType::Integer}, {table.secondColumn, SQLiteColumnType::Integer}}, &error));
    }
    store = NSObject::alloc()->init();

    insert(u"Region"_qs, 1, {{u"ZNAME", u"North"}});
    insert(u"Region"_qs, 2, {{u"ZNAME", u"South"}});
    insert(u"Country"_qs, 1, {{u"ZNAME", u"Norway"}, {u"ZREGION", 1}});
    insert(u"Country"_qs, 2, {{u"ZNAME", u"Chile"}, {u"ZREGION", 2}});
    insert(u"City"_qs, 1, {{u"ZNAME", u"Oslo"}, {u"ZCOUNTRY", 1}});
    insert(u"City"_qs, 2, {{u"ZNAME", u"Santiago"}, {u"ZCOUNTRY", 2}});
    insert(u"Company"_qs, 1, {{u"ZNAME", u"Acme"}, {u"ZCITY", 1}});
    insert(u"Company"_qs, 2, {{u"ZNAME", u"Beta"}, {u"ZCITY", 2}});
    insert(u"Company"_qs, 3, {{u"ZNAME", u"Gamma"}});
    insert(u"Project"_qs, 1, {{u"ZTITLE", u"Apollo"}});
    insert(u"Project"_qs, 2, {{u"ZTITLE", u"Zeus"}});
    insert(u"Project"_qs, 3, {{u"ZTITLE", u"Empty"}});
    // Composed "Émile" (1), "emile" (2), decomposed "Émile" (3), nil everywhere (4).
    insert(u"Person"_qs, 1, {{u"ZNAME", u"\u00C9mile"}, {u"ZAGE", 30}, {u"ZSCORE", 30.0}, {u"ZBIRTH", 100.0},
                             {u"ZEMPLOYER", 1}});
    insert(u"Person"_qs, 2, {{u"ZNAME", u"emile"}, {u"ZAGE", 25}, {u"ZSCORE", 25.5}, {u"ZBIRTH", 200.0},
                             {u"ZEMPLOYER", 2}, {u"ZMANAGER", 1}});
    insert(u"Employee"_qs, 3, {{u"ZNAME", u"E\u0301mile"}, {u"ZAGE", 40}, {u"ZSCORE", 40.0}, {u"ZEMPLOYER", 1},
                               {u"ZMANAGER", 1}, {u"ZBADGE", 7}});
    insert(u"Person"_qs, 4, {});
    insert(u"Employee"_qs, 5, {{u"ZNAME", u"zo\u00EB"}, {u"ZAGE", 30}, {u"ZSCORE", 29.9}, {u"ZEMPLOYER", 3},
                               {u"ZMANAGER", 6}, {u"ZBADGE", 9}});
    insert(u"Person"_qs, 6, {{u"ZNAME", u"Adam"}, {u"ZAGE", 50}, {u"ZSCORE", 50.0}, {u"ZEMPLOYER", 2}});
    member(1, 1);
    member(1, 2);
    member(2, 1);
    member(3, 2);
    member(5, 1);
  }

  void insert(const QString& entityName, int key, std::vector<std::pair<const char16_t*, Value>> values) {
    const EntityLayout* entity = layout->layoutForEntity(model->entityNamed(entityName).get());
    QString columns = u"Z_PK, Z_ENT, Z_OPT"_qs, parameters = u"?, ?, 1"_qs;
    for (const auto& [column, value] : values) {
      columns += u", "_qs + QString::fromUtf16(column);
      parameters += u", ?"_qs;
    }
    SQLiteStatementLease statement = connection->uncachedStatement(u"INSERT INTO "_qs + entity->table->name + u" ("_qs +
                                                                   columns + u") VALUES ("_qs + parameters + u')');
    ASSERT_TRUE(statement) << connection->lastFailureMessage().toStdString();
    statement->bindInt64(1, key);
    statement->bindInt64(2, entity->entityNumber);
    int index = 3;
    for (const auto& [column, value] : values) {
      switch (value.kind) {
        case Value::Null: statement->bindNull(index); break;
        case Value::Integer: statement->bindInt64(index, value.i); break;
        case Value::Real: statement->bindDouble(index, value.d); break;
        case Value::Text: statement->bindText(index, value.s); break;
      }
      ++index;
    }
    ASSERT_TRUE(statement->run()) << connection->lastFailureMessage().toStdString();
  }

  void member(int person, int project) {
    const JoinTableLayout* table =
        layout->joinTableForRelationship(model->entityNamed(u"Person"_qs)->relationshipNamed(u"projects"_qs).get());
    const bool personIsA = table->relationshipA->name() == u"projects"_qs;
    SQLiteStatementLease statement = connection->uncachedStatement(u"INSERT INTO "_qs + table->name + u" ("_qs +
                                                                   table->firstColumn + u", "_qs + table->secondColumn +
                                                                   u") VALUES (?, ?)"_qs);
    statement->bindInt64(1, personIsA ? person : project);
    statement->bindInt64(2, personIsA ? project : person);
    ASSERT_TRUE(statement->run());
  }

  Ref<NSManagedObjectID> idOf(const QString& entity, int64_t key, const Id& inStore = nullptr) {
    return ObjectIDFactory::permanentID(model->entityNamed(entity), inStore ? inStore : store, u"STORE"_qs, key);
  }

  FetchCompilerInput input(const QString& entity, const Ref<NSPredicate>& predicate,
                           const Ref<NSArray>& sorts = nullptr) {
    FetchCompilerInput in;
    in.layout = layout;
    in.numbering = numbering.get();
    in.entity = model->entityNamed(entity).get();
    in.predicate = predicate;
    in.sortDescriptors = sorts;
    in.store = store.get();
    in.resultColumns = u"t0.Z_PK"_qs;
    return in;
  }

  // The keys the compiled statement answers, in its order.
  std::vector<int64_t> run(const CompiledFetch& compiled) {
    std::vector<int64_t> keys;
    SQLiteStatementLease statement = connection->statement(compiled.sql);
    EXPECT_TRUE(statement) << compiled.sql.toStdString() << ": " << connection->lastFailureMessage().toStdString();
    if (!statement) return keys;
    compiled.bindTo(*statement);
    for (SQLiteStep step; (step = statement->step()) == SQLiteStep::Row;) keys.push_back(statement->columnInt64(0));
    return keys;
  }

  std::vector<int64_t> fetch(const QString& entity, const Ref<NSPredicate>& predicate, bool* inSQL = nullptr) {
    const CompiledFetch compiled = SQLiteFetchCompiler::compile(input(entity, predicate));
    if (inSQL) *inSQL = compiled.predicateInSQL;
    return run(compiled);
  }

  QTemporaryDir folder;
  Ref<NSManagedObjectModel> model;
  const ModelLayout* layout = nullptr;
  std::unique_ptr<LayoutEntityNumbering> numbering;
  std::unique_ptr<SQLiteConnection> connection;
  Ref<NSObject> store;
};

using Keys = std::vector<int64_t>;

Ref<NSPredicate> format(const char* text) { return NSPredicate::predicateWithFormat(QString::fromUtf8(text)); }

TEST_F(SQLiteFetchCompilerTest, PredicatesAnswerAsInMemory) {
  struct Row {
    const char* predicate;
    Keys expected;
  };
  const Row rows[] = {
      {"name == nil", {4}},
      {"name != nil", {1, 2, 3, 5, 6}},
      {"NOT name == 'emile'", {1, 3, 4, 5, 6}},
      {"NOT name BEGINSWITH 'e'", {1, 3, 4, 5, 6}},
      {"NOT age > 35", {1, 2, 4, 5}},
      {"NOT (age > 35 OR name == 'Adam')", {1, 2, 4, 5}},
      {"NOT name < 'f'", {1, 4, 5}},
      {"name == '\u00C9mile'", {1}},
      {"name ==[c] 'EMILE'", {2}},
      {"name ==[d] '\u00C9mile'", {1, 3}},
      {"name ==[cd] 'EMILE'", {1, 2, 3}},
      {"NOT name ==[cd] 'EMILE'", {4, 5, 6}},
      {"name !=[cd] 'EMILE'", {4, 5, 6}},
      {"name BEGINSWITH[cd] 'e'", {1, 2, 3}},
      {"name CONTAINS[cd] 'E'", {1, 2, 3, 5}},
      {"name ENDSWITH 'mile'", {1, 2, 3}},
      {"name LIKE[c] '*M*'", {1, 2, 3, 6}},
      {"name MATCHES 'e.*'", {2}},
      {"name MATCHES[cd] 'e.*'", {1, 2, 3}},
      {"name < 'a'", {3, 6}},
      {"name <[cd] 'f'", {1, 2, 3, 6}},
      {"name IN {'emile', 'Adam', nil}", {2, 4, 6}},
      {"name IN[cd] {'EMILE'}", {1, 2, 3}},
      {"name IN 'my emile'", {2}},
      {"'Adamant' CONTAINS name", {6}},
      {"age < 30.5", {1, 2, 5}},
      {"age == 30.0", {1, 5}},
      {"score > 29", {1, 3, 5, 6}},
      {"score >= 29.9 AND score <= 30", {1, 5}},
      {"age BETWEEN {25, 30}", {1, 2, 5}},
      {"NOT age BETWEEN {25, 30}", {3, 4, 6}},
      {"age IN {25, 50, nil}", {2, 4, 6}},
      {"age > '20'", {}},
      {"age == 'x'", {}},
      {"age != 'x'", {1, 2, 3, 4, 5, 6}},
      {"birth < CAST(150, 'NSDate')", {1}},
      {"birth > nil", {}},
      {"NOT birth > nil", {1, 2, 3, 4, 5, 6}},
      {"employer.name == 'Acme'", {1, 3}},
      {"employer.name != 'Acme'", {2, 4, 5, 6}},
      {"employer.city.country.region.name == 'South'", {2, 6}},
      {"employer.city.country.region.name == nil", {4, 5}},
      {"NOT employer.city.country.region.name == 'South'", {1, 3, 4, 5}},
      {"employer.city.name BEGINSWITH 'O' OR employer == nil", {1, 3, 4}},
      {"manager.manager == nil AND manager != nil", {2, 3, 5}},
      {"partner == nil", {1, 2, 3, 4, 5, 6}},
      {"ANY projects.title == 'Apollo'", {1, 2, 5}},
      {"ALL projects.title == 'Zeus'", {3, 4, 6}},
      {"NONE projects.title == 'Apollo'", {3, 4, 6}},
      {"ANY projects.title BEGINSWITH[c] 'z' AND age > 35", {3}},
      {"ANY reports.name BEGINSWITH[cd] 'e'", {1}},
      {"ANY reports.employer.name == 'Gamma'", {6}},
      {"ANY employer.staff.age > 45", {2, 6}},
      {"reports.@count == 2", {1}},
      {"reports.@count > 0", {1, 6}},
      {"projects.@count == 0", {4, 6}},
      {"NOT projects.@count >= 1", {4, 6}},
      {"employer.staff.@count == 2", {1, 2, 3, 6}},
      {"TRUEPREDICATE", {1, 2, 3, 4, 5, 6}},
      {"FALSEPREDICATE", {}},
      {"(age > 26 OR name == nil) AND NOT employer == nil", {1, 3, 5, 6}},
      {"employer.staff.@count == 0", {}},
      {"employer.staff.@count == nil", {4}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.predicate);
    bool inSQL = false;
    EXPECT_EQ(fetch(u"Person"_qs, format(row.predicate), &inSQL), row.expected);
    EXPECT_TRUE(inSQL);
  }
}

TEST_F(SQLiteFetchCompilerTest, ObjectsAndIDsCompareByKey) {
  const Ref<NSManagedObjectID> acme = idOf(u"Company"_qs, 1), beta = idOf(u"Company"_qs, 2);
  const Ref<NSManagedObjectID> apollo = idOf(u"Project"_qs, 1), zeus = idOf(u"Project"_qs, 2);
  const Ref<NSManagedObjectID> temporary = ObjectIDFactory::temporaryID(model->entityNamed(u"Person"_qs), store);
  const Ref<NSManagedObjectID> elsewhere = idOf(u"Person"_qs, 1, NSObject::alloc()->init());
  std::vector<Id> many;
  for (int64_t key = 1; key <= 300; ++key) many.emplace_back(idOf(u"Person"_qs, key));
  std::vector<Id> fewer(many.begin() + 4, many.end());  // 5…300
  struct Row {
    const char* name;
    Ref<NSPredicate> predicate;
    Keys expected;
  };
  const Row rows[] = {
      {"to-one == object", NSPredicate::predicateWithFormat(u"employer == %@"_qs, acme), {1, 3}},
      {"to-one != object", NSPredicate::predicateWithFormat(u"employer != %@"_qs, acme), {2, 4, 5, 6}},
      {"to-one IN with nil", NSPredicate::predicateWithFormat(u"employer IN %@"_qs, NSArray::of({Id(beta), Id(NSNull::null())})),
       {2, 4, 6}},
      {"SELF == ID", NSPredicate::predicateWithFormat(u"SELF == %@"_qs, idOf(u"Person"_qs, 2)), {2}},
      {"SELF IN, temporary and other stores match nothing",
       NSPredicate::predicateWithFormat(u"SELF IN %@"_qs, NSArray::of({Id(idOf(u"Person"_qs, 2)), Id(idOf(u"Employee"_qs, 5)),
                                                                        Id(temporary), Id(elsewhere), Id(acme)})),
       {2, 5}},
      {"NOT SELF IN", NSPredicate::predicateWithFormat(u"NOT SELF IN %@"_qs, NSArray::of({Id(idOf(u"Person"_qs, 2)), Id(temporary)})),
       {1, 3, 4, 5, 6}},
      {"SELF == temporary", NSPredicate::predicateWithFormat(u"SELF == %@"_qs, temporary), {}},
      {"SELF != temporary", NSPredicate::predicateWithFormat(u"SELF != %@"_qs, temporary), {1, 2, 3, 4, 5, 6}},
      {"SELF IN over 256 keys", NSPredicate::predicateWithFormat(u"SELF IN %@"_qs, NSArray::arrayWithVector(fewer)), {5, 6}},
      {"to-many CONTAINS", NSPredicate::predicateWithFormat(u"projects CONTAINS %@"_qs, zeus), {1, 3}},
      {"IN to-many", NSPredicate::predicateWithFormat(u"%@ IN projects"_qs, apollo), {1, 2, 5}},
      {"ANY to-many ==", NSPredicate::predicateWithFormat(u"ANY reports == %@"_qs, idOf(u"Person"_qs, 5)), {6}},
      {"partner == SELF", format("partner == SELF"), {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    bool inSQL = false;
    EXPECT_EQ(fetch(u"Person"_qs, row.predicate, &inSQL), row.expected);
    EXPECT_TRUE(inSQL);
  }
}

TEST_F(SQLiteFetchCompilerTest, LongListsAreOneArgument) {
  std::vector<Id> ages, names;
  for (int i = 0; i < 300; ++i) {
    ages.emplace_back(NSNumber::numberWithInt(i == 0 ? 50 : 1000 + i));
    names.emplace_back(NSString::stringWithString(i == 0 ? u"emile"_qs : u"x%1"_qs.arg(i)));
  }
  ages.emplace_back(NSNumber::numberWithDouble(30.0));
  std::vector<Id> keys;
  for (int i = 0; i < 400; ++i) keys.emplace_back(idOf(u"Person"_qs, 1 + 2 * i));  // 1, 3, 5, …
  const struct {
    const char* name;
    Ref<NSPredicate> predicate;
    Keys expected;
  } rows[] = {
      {"numbers", NSPredicate::predicateWithFormat(u"age IN %@"_qs, NSArray::arrayWithVector(ages)), {1, 5, 6}},
      {"strings", NSPredicate::predicateWithFormat(u"name IN %@"_qs, NSArray::arrayWithVector(names)), {2}},
      {"NOT strings", NSPredicate::predicateWithFormat(u"NOT name IN %@"_qs, NSArray::arrayWithVector(names)),
       {1, 3, 4, 5, 6}},
      {"keys", NSPredicate::predicateWithFormat(u"SELF IN %@"_qs, NSArray::arrayWithVector(keys)), {1, 3, 5}},
      {"to-one keys", NSPredicate::predicateWithFormat(u"manager IN %@"_qs, NSArray::arrayWithVector(keys)), {2, 3}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FetchCompilerInput in = input(u"Person"_qs, row.predicate);
    const CompiledFetch compiled = SQLiteFetchCompiler::compile(in);
    EXPECT_TRUE(compiled.predicateInSQL);
    EXPECT_LT(compiled.bindings.size(), 4u);
    EXPECT_TRUE(compiled.cacheable);
    EXPECT_EQ(run(compiled), row.expected);
  }
}

TEST_F(SQLiteFetchCompilerTest, StatementsWithLongInlineListsAreNotCached) {
  EXPECT_TRUE(SQLiteFetchCompiler::compile(input(u"Person"_qs, format("age IN {1, 2, 3} AND name == 'x'"))).cacheable);
  EXPECT_FALSE(SQLiteFetchCompiler::compile(input(u"Person"_qs, format("age IN {1, 2, 3, 4, 5, 6, 7, 8, 9}"))).cacheable);
}

TEST_F(SQLiteFetchCompilerTest, ToManyPathsWithoutAnOperatorAreRefused) {
  for (const char* text : {"projects.title == 'Apollo'", "reports == nil", "NOT employer.staff.name == 'x'"}) {
    SCOPED_TRACE(text);
    const Ref<NSPredicate> predicate = format(text);
    EXPECT_EQ(HB::Testing::raisedName([&] { SQLiteFetchCompiler::compile(input(u"Person"_qs, predicate)); }),
              u"NSInvalidArgumentException"_qs);
  }
}

TEST_F(SQLiteFetchCompilerTest, UntranslatableConjunctsLeaveThePredicateToMemory) {
  const Ref<NSPredicate> block = NSPredicate::predicateWithBlock([](const Id&, const Ref<NSDictionary>&) { return true; });
  const struct {
    const char* name;
    Ref<NSPredicate> predicate;
    Keys expected;  // what SQL narrows to
  } rows[] = {
      {"block ANDed", NSCompoundPredicate::andPredicateWithSubpredicates({format("age > 26"), block}), {1, 3, 5, 6}},
      {"block ORed", NSCompoundPredicate::orPredicateWithSubpredicates({format("age > 26"), block}), {1, 2, 3, 4, 5, 6}},
      {"transient key", format("note == nil AND employer.name == 'Acme'"), {1, 3}},
      {"unmodelled key", format("nickname == 'x'"), {1, 2, 3, 4, 5, 6}},
      {"function", format("age + 1 == 31"), {1, 2, 3, 4, 5, 6}},
      {"SUBQUERY", format("SUBQUERY(projects, $p, $p.title == 'Zeus').@count > 0"), {1, 2, 3, 4, 5, 6}},
      {"custom collection operator", format("projects.@max.title == 'Zeus'"), {1, 2, 3, 4, 5, 6}},
      {"five hops", format("manager.employer.city.country.region.name == 'North' AND age == 30"), {1, 5}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const CompiledFetch compiled = SQLiteFetchCompiler::compile(input(u"Person"_qs, row.predicate));
    EXPECT_FALSE(compiled.predicateInSQL);
    EXPECT_FALSE(compiled.limitInSQL);
    EXPECT_EQ(run(compiled), row.expected);
  }
}

TEST_F(SQLiteFetchCompilerTest, EntitiesAndSubentities) {
  EXPECT_EQ(fetch(u"Employee"_qs, nullptr), (Keys{3, 5}));
  EXPECT_EQ(fetch(u"Employee"_qs, format("badge > 8")), (Keys{5}));
  FetchCompilerInput in = input(u"Person"_qs, nullptr);
  in.includesSubentities = false;
  EXPECT_EQ(run(SQLiteFetchCompiler::compile(in)), (Keys{1, 2, 4, 6}));

  // A file numbering its entities otherwise: the file's numbers filter.
  struct Shifted : EntityNumbering {
    int64_t entityNumber(const NSEntityDescription* entity) const override {
      return entity->name() == u"Employee"_qs ? 99 : 0;
    }
  } shifted;
  in = input(u"Employee"_qs, nullptr);
  in.numbering = &shifted;
  const CompiledFetch compiled = SQLiteFetchCompiler::compile(in);
  EXPECT_TRUE(compiled.sql.contains(u"Z_ENT = 99"_qs));
  EXPECT_EQ(run(compiled), Keys{});
}

TEST_F(SQLiteFetchCompilerTest, SortsLimitsOffsetsAndExcludedKeys) {
  const auto by = [](const char* key, bool ascending, const char* selector = "compare:") {
    return Id(NSSortDescriptor::sortDescriptorWithKeyAscendingSelector(QString::fromUtf8(key), ascending,
                                                                      NSSelectorFromString(QString::fromUtf8(selector))));
  };
  struct Row {
    const char* name;
    Ref<NSArray> sorts;
    uint64_t limit, offset;
    bool limitWithoutOffset;
    std::vector<int64_t> excluded;
    Keys expected;
  };
  const Row rows[] = {
      // nil first, then UTF-16 order, as NSString's compare: orders: "Adam", "E\u0301mile"
      // (decomposed), "emile", "zoë", "\u00C9mile" (composed).
      {"name", NSArray::of({by("name", true)}), 0, 0, false, {}, {4, 6, 3, 2, 5, 1}},
      {"name descending", NSArray::of({by("name", false)}), 0, 0, false, {}, {1, 5, 2, 3, 6, 4}},
      {"age descending, then name", NSArray::of({by("age", false), by("name", true)}), 0, 0, false, {}, {6, 3, 5, 1, 2, 4}},
      {"to-one path", NSArray::of({by("employer.name", true)}), 0, 0, false, {}, {4, 1, 3, 2, 6, 5}},
      {"four hops", NSArray::of({by("employer.city.country.region.name", false)}), 0, 0, false, {}, {2, 6, 1, 3, 4, 5}},
      {"limit and offset", NSArray::of({by("age", false)}), 2, 1, false, {}, {3, 1}},
      {"offset alone", NSArray::of({by("age", false)}), 0, 4, false, {}, {2, 4}},
      {"limit without offset", NSArray::of({by("age", false)}), 2, 1, true, {}, {6, 3, 1}},
      {"excluded keys", NSArray::of({by("age", false)}), 2, 0, false, {6, 3}, {1, 5}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FetchCompilerInput in = input(u"Person"_qs, nullptr, row.sorts);
    in.limit = row.limit;
    in.offset = row.offset;
    in.limitWithoutOffset = row.limitWithoutOffset;
    in.excludedKeys = row.excluded;
    const CompiledFetch compiled = SQLiteFetchCompiler::compile(in);
    EXPECT_TRUE(compiled.sortsInSQL);
    EXPECT_TRUE(compiled.limitInSQL);
    EXPECT_EQ(compiled.offsetInSQL, !row.limitWithoutOffset);
    EXPECT_EQ(run(compiled), row.expected);
  }

  // Sorts SQL cannot order as memory does stay in memory, and so do limit and offset.
  const Ref<NSSortDescriptor> comparator = NSSortDescriptor::sortDescriptorWithKeyAscendingComparator(
      u"name"_qs, true, [](const Id&, const Id&) { return NSOrderedSame; });
  for (const Id& sort : {Id(comparator), by("projects", true), by("note", true), by("employer", true),
                         by("age", true, "caseInsensitiveCompare:")}) {
    SCOPED_TRACE(NS::description(sort).toStdString());
    FetchCompilerInput in = input(u"Person"_qs, nullptr, NSArray::of({sort}));
    in.limit = 1;
    const CompiledFetch compiled = SQLiteFetchCompiler::compile(in);
    EXPECT_FALSE(compiled.sortsInSQL);
    EXPECT_FALSE(compiled.limitInSQL);
    EXPECT_EQ(run(compiled), (Keys{1, 2, 3, 4, 5, 6}));
  }

  // The other string selectors go to their collations once NSString answers them in memory
  // (where it does not, sorting raises there and SQL leaves it to memory).
  for (const char* selector : {"caseInsensitiveCompare:", "localizedCompare:", "localizedCaseInsensitiveCompare:",
                               "localizedStandardCompare:"}) {
    SCOPED_TRACE(selector);
    const CompiledFetch compiled = SQLiteFetchCompiler::compile(input(u"Person"_qs, nullptr, NSArray::of({by("name", true, selector)})));
    EXPECT_EQ(compiled.sortsInSQL,
              NSString::classObject()->instancesRespondToSelector(NSSelectorFromString(QString::fromUtf8(selector))));
    EXPECT_EQ(run(compiled).size(), 6u);
  }
}

TEST_F(SQLiteFetchCompilerTest, CountsAndValuesOnlyAsParameters) {
  FetchCompilerInput in = input(u"Person"_qs, format("name == \"x' OR 1 == 1 --\" OR age > 40"));
  in.resultColumns = u"COUNT(*)"_qs;
  const CompiledFetch compiled = SQLiteFetchCompiler::compile(in);
  EXPECT_FALSE(compiled.sql.contains(u"--"_qs));
  EXPECT_EQ(run(compiled), Keys{1});

  SQLiteFetchCompiler::setTranslationEnabled(false);
  const CompiledFetch untranslated = SQLiteFetchCompiler::compile(input(u"Person"_qs, format("age > 40")));
  SQLiteFetchCompiler::setTranslationEnabled(true);
  EXPECT_FALSE(untranslated.predicateInSQL);
  EXPECT_EQ(run(untranslated), (Keys{1, 2, 3, 4, 5, 6}));
}

TEST_F(SQLiteFetchCompilerTest, InvalidPatternsRaiseAsInMemory) {
  EXPECT_EQ(HB::Testing::raisedName([&] { SQLiteFetchCompiler::compile(input(u"Person"_qs, format("name MATCHES '('"))); }),
            u"NSInvalidArgumentException"_qs);
}

TEST_F(SQLiteFetchCompilerTest, FetchesRunOnAConnectionAnswerWhatSQLApplied) {
  SQLiteFetchCompiler::Source source;
  source.connection = connection.get();
  source.layout = layout;
  source.numbering = numbering.get();
  source.store = store.get();
  source.rowColumns = u"t0.Z_PK, t0.Z_ENT"_qs;
  source.readRow = [&](SQLiteStatement& statement, std::shared_ptr<const StoreRow>& row, Ref<NSError>*) {
    auto made = std::make_shared<StoreRow>();
    made->key = statement.columnInt64(0);
    made->entity = layout->layoutForEntityNumber(statement.columnInt64(1))->entity;
    row = made;
    return true;
  };
  const auto keysOf = [](const FetchRowsAnswer& answer) {
    Keys keys;
    for (const auto& row : answer.rows) keys.push_back(row->key);
    return keys;
  };
  Ref<NSFetchRequest> request = NSFetchRequest::fetchRequestWithEntityName(u"Person"_qs);
  request->setPredicate(format("age >= 30"));
  request->setSortDescriptors(NSArray::of({Id(NSSortDescriptor::sortDescriptorWithKeyAscending(u"age"_qs, true))}));
  request->setFetchOffset(1);
  request->setFetchLimit(2);
  FetchRowsQuery query;
  query.entity = model->entityNamed(u"Person"_qs).get();
  query.request = request.get();
  query.excludedKeys = {6};

  FetchRowsAnswer answer;
  ASSERT_TRUE(SQLiteFetchCompiler::fetchRows(source, query, answer, nullptr));
  EXPECT_EQ(keysOf(answer), (Keys{5, 3}));  // 1, 5 (30), 3 (40); 6 left out
  EXPECT_TRUE(answer.excludedKeysApplied && answer.predicateApplied && answer.sorted && answer.offsetApplied &&
              answer.limitApplied);
  EXPECT_FALSE(answer.counted);

  query.mergesRows = true;  // the context merges: the first offset+limit rows
  answer = FetchRowsAnswer();
  ASSERT_TRUE(SQLiteFetchCompiler::fetchRows(source, query, answer, nullptr));
  EXPECT_EQ(keysOf(answer), (Keys{1, 5, 3}));
  EXPECT_FALSE(answer.offsetApplied);
  EXPECT_TRUE(answer.limitApplied);

  query.mergesRows = false;
  query.countOnly = true;
  answer = FetchRowsAnswer();
  ASSERT_TRUE(SQLiteFetchCompiler::fetchRows(source, query, answer, nullptr));
  EXPECT_TRUE(answer.counted);
  EXPECT_EQ(answer.count, 2u);  // three match, one skipped by the offset
  EXPECT_TRUE(answer.rows.empty());

  // A predicate SQL cannot wholly evaluate: rows, whatever was asked.
  request->setPredicate(NSCompoundPredicate::andPredicateWithSubpredicates(
      {format("age >= 30"), NSPredicate::predicateWithBlock([](const Id&, const Ref<NSDictionary>&) { return true; })}));
  answer = FetchRowsAnswer();
  ASSERT_TRUE(SQLiteFetchCompiler::fetchRows(source, query, answer, nullptr));
  EXPECT_FALSE(answer.counted);
  EXPECT_FALSE(answer.predicateApplied || answer.offsetApplied || answer.limitApplied);
  EXPECT_EQ(keysOf(answer), (Keys{1, 5, 3}));  // still ordered by SQL

  // SQLite's failures are errors.
  request->setPredicate(nullptr);
  ASSERT_TRUE(connection->execute(u"DROP TABLE ZPERSON"_qs));
  Ref<NSError> error;
  EXPECT_FALSE(SQLiteFetchCompiler::fetchRows(source, query, answer, &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), NSPersistentStoreOperationError);
}

}  // namespace
