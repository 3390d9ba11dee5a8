// Fetching three ways: one graph saved into a SQLite store and into an in-memory store; each
// request runs through the SQL path, through the in-memory evaluation over the SQLite store
// and through the in-memory store, and the three answers must be equal (memory is the
// reference: a difference is a fault of the SQL translation).
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDate.h"
#include "HBFoundation/Platform/Foundation/NSDecimalNumber.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSError.h"
#include "HBFoundation/Platform/Foundation/NSNumber.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/Foundation/NSSet.h"
#include "HBFoundation/Platform/Foundation/NSSortDescriptor.h"
#include "HBFoundation/Platform/Foundation/NSURL.h"
#include "HBFoundation/Platform/ObjectGraph/ModelBuilder-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSEntityDescription.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObject.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectContext.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistenceConstants.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStore.h"
#include "HBFoundation/Platform/ObjectGraph/NSPersistentStoreCoordinator.h"
#include "HBFoundation/Platform/ObjectGraph/SQLiteFetchCompiler-Internal.h"
#include "HBFoundation/Platform/Runtime/NSSelector.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <vector>

namespace {

using objectgraph::SQLiteFetchCompiler;

// Person → employer (Company) → city → country → region; Person.manager ⟷ reports;
// Person.projects ⟷ Project.members; Employee under Person. uid names each object across stores.
Ref<NSManagedObjectModel> makeModel() {
  objectgraph::ModelBuilder b;
  b.entity(u"Person"_qs).attribute(u"uid"_qs, NSInteger64AttributeType);
  b.attribute(u"name"_qs, NSStringAttributeType);
  b.attribute(u"age"_qs, NSInteger64AttributeType);
  b.attribute(u"score"_qs, NSDoubleAttributeType);
  b.attribute(u"birth"_qs, NSDateAttributeType);
  b.attribute(u"flag"_qs, NSBooleanAttributeType);
  b.attribute(u"price"_qs, NSDecimalAttributeType);
  b.toOne(u"employer"_qs, u"Company"_qs).inverse(u"staff"_qs);
  b.toOne(u"manager"_qs, u"Person"_qs).inverse(u"reports"_qs);
  b.toMany(u"reports"_qs, u"Person"_qs).inverse(u"manager"_qs);
  b.toMany(u"projects"_qs, u"Project"_qs).inverse(u"members"_qs);
  b.entity(u"Employee"_qs).parent(u"Person"_qs).attribute(u"badge"_qs, NSInteger64AttributeType);
  b.entity(u"Company"_qs).attribute(u"uid"_qs, NSInteger64AttributeType);
  b.attribute(u"name"_qs, NSStringAttributeType);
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
  b.entity(u"Project"_qs).attribute(u"uid"_qs, NSInteger64AttributeType);
  b.attribute(u"title"_qs, NSStringAttributeType);
  b.toMany(u"members"_qs, u"Person"_qs).inverse(u"projects"_qs);
  QString problem;
  Ref<NSManagedObjectModel> model = b.build(&problem);
  EXPECT_TRUE(model) << problem.toStdString();
  return model;
}

struct PersonData {
  int uid;
  const char16_t* name;  // nullptr: nil
  Id age, score, birth, flag, price;
  int employer;  // company uid, 0: none
  int manager;   // person uid, 0: none
  std::vector<int> projects;
  int badge;  // > 0: an Employee
};

Id num(int64_t v) { return NS::box(v); }
Id real(double v) { return NS::box(v); }
Id date(double v) { return NSDate::dateWithTimeIntervalSinceReferenceDate(v); }
Id decimal(const char* text) { return NSDecimalNumber::decimalNumberWithString(QString::fromLatin1(text)); }

// Accents and case, composed and decomposed forms, nil in every column, integers and reals,
// several levels of to-ones, reports and projects.
std::vector<PersonData> people() {
  return {
      {1, u"\u00C9mile", num(30), real(30.0), date(100), num(1), decimal("10.5"), 1, 0, {1, 2}, 0},
      {2, u"emile", num(25), real(25.5), date(200), num(0), decimal("3"), 2, 1, {1}, 0},
      {3, u"E\u0301mile", num(40), real(40.0), Id(), num(1), Id(), 1, 1, {2}, 7},
      {4, nullptr, Id(), Id(), Id(), Id(), Id(), 0, 0, {}, 0},
      {5, u"zo\u00EB", num(30), real(29.9), date(300), num(0), decimal("10.50"), 3, 6, {1}, 9},
      {6, u"Adam", num(50), real(50.0), date(50), num(1), decimal("99.99"), 2, 0, {}, 0},
      {7, u"\u00C9MILE", num(35), real(35.0), date(400), num(0), decimal("0"), 4, 6, {2, 3}, 0},
      {8, u"\u00E5sa", num(22), real(22.0), date(500), num(1), decimal("-1.25"), 1, 1, {}, 3},
      {9, u"Zoe", num(61), real(61.5), date(600), Id(), decimal("7"), 3, 8, {3}, 0},
      {10, u"", num(0), real(-0.5), date(-100), num(0), decimal("0.1"), 2, 0, {1, 3}, 0},
  };
}

class FetchThreeWayTest : public ::testing::Test {
protected:
  struct World {
    Ref<NSPersistentStoreCoordinator> coordinator;
    Ref<NSPersistentStore> store;
  };

  void SetUp() override {
    model = makeModel();
    ASSERT_TRUE(model);
    sqlite = makeWorld(NSSQLiteStoreType, NSURL::fileURLWithPath(folder.filePath(u"three.sqlite"_qs)));
    memory = makeWorld(NSInMemoryStoreType, nullptr);
    ASSERT_TRUE(sqlite.store && memory.store);
    populate(sqlite);
    populate(memory);
  }

  World makeWorld(const QString& type, const Ref<NSURL>& url) {
    World w;
    w.coordinator = NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(model);
    Ref<NSError> error;
    w.store = w.coordinator->addPersistentStoreWithTypeConfigurationURLOptionsError(type, QString(), url, nullptr, &error);
    EXPECT_TRUE(w.store) << NS::description(error).toStdString();
    return w;
  }

  Ref<NSManagedObjectContext> newContext(const World& w) {
    Ref<NSManagedObjectContext> c = NSManagedObjectContext::alloc()->initWithConcurrencyType(NSMainQueueConcurrencyType);
    c->setPersistentStoreCoordinator(w.coordinator);
    return c;
  }

  static Ref<NSManagedObject> insert(const Ref<NSManagedObjectContext>& c, const QString& entity) {
    return NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(entity, c);
  }

  void populate(const World& w) {
    Ref<NSManagedObjectContext> c = newContext(w);
    std::vector<Ref<NSManagedObject>> regions, countries, cities;
    for (const char16_t* name : {u"North", u"South"}) {
      regions.push_back(insert(c, u"Region"_qs));
      regions.back()->setValueForKey(Id(QString::fromUtf16(name)), u"name"_qs);
    }
    for (int i = 0; i < 3; ++i) {  // Norway (North), Chile (South), Atlantis (no region)
      countries.push_back(insert(c, u"Country"_qs));
      countries.back()->setValueForKey(Id(QString::fromUtf16(std::array{u"Norway", u"Chile", u"Atlantis"}[i])), u"name"_qs);
      if (i < 2) countries.back()->setValueForKey(Id(regions[i]), u"region"_qs);
    }
    for (int i = 0; i < 3; ++i) {  // Oslo, Santiago, Nowhere (Atlantis)
      cities.push_back(insert(c, u"City"_qs));
      cities.back()->setValueForKey(Id(QString::fromUtf16(std::array{u"Oslo", u"Santiago", u"Nowhere"}[i])), u"name"_qs);
      cities.back()->setValueForKey(Id(countries[i]), u"country"_qs);
    }
    std::map<int, Ref<NSManagedObject>> companies, projects, persons;
    const struct {
      int uid;
      const char16_t* name;
      int city;  // index + 1, 0: none
    } companyData[] = {{1, u"Acme", 1}, {2, u"Beta", 2}, {3, u"Gamma", 0}, {4, u"delta", 3}};
    for (const auto& d : companyData) {
      Ref<NSManagedObject> o = insert(c, u"Company"_qs);
      o->setValueForKey(num(d.uid), u"uid"_qs);
      o->setValueForKey(Id(QString::fromUtf16(d.name)), u"name"_qs);
      if (d.city) o->setValueForKey(Id(cities[size_t(d.city - 1)]), u"city"_qs);
      companies[d.uid] = o;
    }
    for (int uid = 1; uid <= 4; ++uid) {
      Ref<NSManagedObject> o = insert(c, u"Project"_qs);
      o->setValueForKey(num(uid), u"uid"_qs);
      o->setValueForKey(Id(QString::fromUtf16(std::array{u"Apollo", u"Zeus", u"hera", u"Empty"}[size_t(uid - 1)])),
                        u"title"_qs);
      projects[uid] = o;
    }
    for (const PersonData& d : people()) {
      Ref<NSManagedObject> o = insert(c, d.badge ? u"Employee"_qs : u"Person"_qs);
      o->setValueForKey(num(d.uid), u"uid"_qs);
      if (d.name) o->setValueForKey(Id(QString::fromUtf16(d.name)), u"name"_qs);
      o->setValueForKey(d.age, u"age"_qs);
      o->setValueForKey(d.score, u"score"_qs);
      o->setValueForKey(d.birth, u"birth"_qs);
      o->setValueForKey(d.flag, u"flag"_qs);
      o->setValueForKey(d.price, u"price"_qs);
      if (d.badge) o->setValueForKey(num(d.badge), u"badge"_qs);
      if (d.employer) o->setValueForKey(Id(companies[d.employer]), u"employer"_qs);
      std::vector<Id> mine;
      for (int p : d.projects) mine.emplace_back(projects[p]);
      o->setValueForKey(Id(NSSet::setWithVector(mine)), u"projects"_qs);
      persons[d.uid] = o;
    }
    for (const PersonData& d : people()) {
      if (d.manager) persons[d.uid]->setValueForKey(Id(persons[d.manager]), u"manager"_qs);
    }
    Ref<NSError> error;
    ASSERT_TRUE(c->saveError(&error)) << NS::description(error).toStdString();
  }

  static Ref<NSManagedObject> byUid(const Ref<NSManagedObjectContext>& c, const QString& entity, int uid) {
    Ref<NSFetchRequest> r = NSFetchRequest::fetchRequestWithEntityName(entity);
    r->setPredicate(NSPredicate::predicateWithFormat(u"uid == %d"_qs, uid));
    Ref<NSArray> found = c->executeFetchRequestError(r, nullptr);
    EXPECT_EQ(NS::count(found), 1u);
    return NS::count(found) ? found->objectAtIndex(0).as<NSManagedObject>() : nullptr;
  }

  // The same unsaved changes in any context: an update into and one out of ranges, a changed
  // to-one, a deletion, an insertion.
  static void applyPendingChanges(const Ref<NSManagedObjectContext>& c) {
    Ref<NSManagedObject> two = byUid(c, u"Person"_qs, 2);
    two->setValueForKey(num(45), u"age"_qs);
    two->setValueForKey(Id(u"\u00C9milie"_qs), u"name"_qs);
    byUid(c, u"Person"_qs, 8)->setValueForKey(Id(byUid(c, u"Company"_qs, 2)), u"employer"_qs);
    byUid(c, u"Person"_qs, 9)->setValueForKey(real(20.0), u"score"_qs);
    c->deleteObject(byUid(c, u"Person"_qs, 6));
    Ref<NSManagedObject> inserted = insert(c, u"Person"_qs);
    inserted->setValueForKey(num(100), u"uid"_qs);
    inserted->setValueForKey(Id(u"emma"_qs), u"name"_qs);
    inserted->setValueForKey(num(28), u"age"_qs);
    inserted->setValueForKey(real(28.0), u"score"_qs);
    inserted->setValueForKey(Id(byUid(c, u"Company"_qs, 1)), u"employer"_qs);
    Ref<NSManagedObject> apollo = byUid(c, u"Project"_qs, 1);
    inserted->setValueForKey(Id(NSSet::setWithVector({Id(apollo)})), u"projects"_qs);
  }

  QTemporaryDir folder;
  Ref<NSManagedObjectModel> model;
  World sqlite, memory;
};

struct Sort {
  const char* key;
  bool ascending;
  const char* selector;
};

struct Row {
  const char* name;
  const char* predicate;  // nullptr: none
  std::vector<Sort> sorts;  // uid ascending is added last, so every order is total
  uint64_t offset, limit;
  bool pending;
  const char* entity = "Person";
};

Ref<NSArray> sortDescriptors(const std::vector<Sort>& sorts) {
  std::vector<Id> out;
  for (const Sort& s : sorts) {
    out.emplace_back(NSSortDescriptor::sortDescriptorWithKeyAscendingSelector(
        QString::fromUtf8(s.key), s.ascending, NSSelectorFromString(QString::fromUtf8(s.selector))));
  }
  out.emplace_back(NSSortDescriptor::sortDescriptorWithKeyAscending(u"uid"_qs, true));
  return NSArray::arrayWithVector(out);
}

TEST_F(FetchThreeWayTest, SQLMemoryOverSQLiteAndTheInMemoryStoreAgree) {
  const char* c = "compare:";
  const Row rows[] = {
      {"everything", nullptr, {}, 0, 0, false},
      {"nil", "name == nil", {}, 0, 0, false},
      {"not nil", "name != nil", {}, 0, 0, false},
      {"NOT over NULL", "NOT name == 'emile'", {}, 0, 0, false},
      {"NOT over a NULL ordering", "NOT age > 30", {}, 0, 0, false},
      {"NOT over BEGINSWITH", "NOT name BEGINSWITH[c] 'e'", {}, 0, 0, false},
      {"binary equality, composed", "name == '\\u00C9mile'", {}, 0, 0, false},
      {"[c]", "name ==[c] 'EMILE'", {}, 0, 0, false},
      {"[d]", "name ==[d] '\\u00C9mile'", {}, 0, 0, false},
      {"[cd]", "name ==[cd] 'emile'", {}, 0, 0, false},
      {"!=[cd]", "name !=[cd] 'emile'", {}, 0, 0, false},
      {"ordering without options", "name < 'a'", {}, 0, 0, false},
      {"ordering [cd]", "name >[cd] 'e'", {}, 0, 0, false},
      {"BETWEEN strings", "name BETWEEN {'A', 'f'}", {}, 0, 0, false},
      {"BEGINSWITH[cd]", "name BEGINSWITH[cd] 'E'", {}, 0, 0, false},
      {"CONTAINS[d]", "name CONTAINS[d] 'e'", {}, 0, 0, false},
      {"ENDSWITH", "name ENDSWITH 'e'", {}, 0, 0, false},
      {"LIKE[c]", "name LIKE[c] '?mile*'", {}, 0, 0, false},
      {"MATCHES", "name MATCHES '[A-Z].*'", {}, 0, 0, false},
      {"MATCHES[cd]", "name MATCHES[cd] 'e.*'", {}, 0, 0, false},
      {"empty string", "name == ''", {}, 0, 0, false},
      {"integer against real", "age < 30.5", {}, 0, 0, false},
      {"integer equal to real", "age == 30.0", {}, 0, 0, false},
      {"real against integer", "score > 29", {}, 0, 0, false},
      {"boolean", "flag == YES", {}, 0, 0, false},
      {"boolean against number", "flag == 1 OR flag == nil", {}, 0, 0, false},
      {"decimal", "price > 5", {}, 0, 0, false},
      {"decimal equal across forms", "price == 10.5", {}, 0, 0, false},
      {"number against string", "age > '20'", {}, 0, 0, false},
      {"dates", "birth >= CAST(100, 'NSDate') AND birth < CAST(450, 'NSDate')", {}, 0, 0, false},
      {"NOT date", "NOT birth < CAST(250, 'NSDate')", {}, 0, 0, false},
      {"IN numbers with nil", "age IN {25, 50, nil}", {}, 0, 0, false},
      {"NOT IN", "NOT age IN {25, 50}", {}, 0, 0, false},
      {"IN strings [c]", "name IN[c] {'emile', 'zoe'}", {}, 0, 0, false},
      {"AND/OR/NOT", "(age > 26 OR name == nil) AND NOT (employer == nil OR flag == NO)", {}, 0, 0, false},
      {"to-one path", "employer.name == 'Acme'", {}, 0, 0, false},
      {"to-one path nil", "employer.city == nil", {}, 0, 0, false},
      {"four hops", "employer.city.country.region.name == 'South'", {}, 0, 0, false},
      {"four hops nil", "employer.city.country.region.name == nil", {}, 0, 0, false},
      {"NOT four hops", "NOT employer.city.country.region.name BEGINSWITH 'N'", {}, 0, 0, false},
      {"through the manager", "manager.employer.name ==[c] 'ACME'", {}, 0, 0, false},
      {"ANY", "ANY projects.title == 'Apollo'", {}, 0, 0, false},
      {"ANY [cd]", "ANY projects.title ==[cd] 'HERA'", {}, 0, 0, false},
      {"ALL", "ALL projects.title BEGINSWITH 'Z'", {}, 0, 0, false},
      {"NONE", "NONE reports.age > 30", {}, 0, 0, false},
      {"ANY through a to-one", "ANY employer.staff.age > 45", {}, 0, 0, false},
      {"ANY then a to-one", "ANY reports.employer.name ==[c] 'gamma'", {}, 0, 0, false},
      // Gamma has no city: a path over a set leaves the nil out, as the join does.
      {"ANY then a nil to-one", "ANY reports.employer.city.name == 'Nowhere'", {}, 0, 0, false},
      {"@count", "reports.@count >= 2", {}, 0, 0, false},
      {"@count zero", "projects.@count == 0", {}, 0, 0, false},
      {"@count through a nil to-one", "employer.staff.@count == 0", {}, 0, 0, false},
      {"NOT @count", "NOT projects.@count > 1", {}, 0, 0, false},
      {"subentity", "badge > 5", {}, 0, 0, false, "Employee"},
      {"sorted by name", nullptr, {{"name", true, c}}, 0, 0, false},
      {"sorted by name descending", nullptr, {{"name", false, c}}, 0, 0, false},
      {"sorted ignoring case", nullptr, {{"name", true, "caseInsensitiveCompare:"}}, 0, 0, false},
      {"sorted in the locale", nullptr, {{"name", true, "localizedCompare:"}}, 0, 0, false},
      {"sorted in the locale ignoring case", nullptr, {{"name", false, "localizedCaseInsensitiveCompare:"}}, 0, 0, false},
      {"sorted as file names", nullptr, {{"name", true, "localizedStandardCompare:"}}, 0, 0, false},
      {"pending changes, sorted in the locale", "age > 20", {{"name", true, "localizedCompare:"}}, 1, 3, true},
      {"numbers, dates, decimals", nullptr, {{"score", false, c}, {"birth", true, c}, {"price", true, c}}, 0, 0, false},
      {"sorted by a four-hop path", nullptr, {{"employer.city.country.region.name", false, c}, {"age", true, c}}, 0, 0,
       false},
      {"limit and offset", "age > 20", {{"age", false, c}}, 2, 3, false},
      {"offset only", nullptr, {{"name", true, c}}, 4, 0, false},
      {"limit past the end", nullptr, {{"age", true, c}}, 8, 5, false},
      {"pending changes", "age > 26", {{"age", true, c}}, 0, 0, true},
      {"pending changes, limit and offset", "age > 26", {{"age", true, c}}, 1, 3, true},
      {"pending changes, to-one path", "employer.name == 'Beta'", {{"name", true, c}}, 0, 2, true},
      {"pending changes, ANY", "ANY projects.title == 'Apollo'", {{"score", true, c}}, 1, 2, true},
      {"pending changes, [cd]", "name BEGINSWITH[cd] 'emi'", {}, 0, 0, true},
      {"pending changes, unsorted limit", "score < 30", {}, 0, 2, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::vector<int64_t>> answers;
    std::vector<int64_t> counts;
    for (int path = 0; path < 3; ++path) {
      const World& world = path == 2 ? memory : sqlite;
      Ref<NSManagedObjectContext> context = newContext(world);
      if (row.pending) applyPendingChanges(context);
      Ref<NSFetchRequest> request = NSFetchRequest::fetchRequestWithEntityName(QString::fromUtf8(row.entity));
      if (row.predicate) request->setPredicate(NSPredicate::predicateWithFormat(QString::fromUtf8(row.predicate)));
      request->setSortDescriptors(sortDescriptors(row.sorts));
      request->setFetchOffset(row.offset);
      request->setFetchLimit(row.limit);
      SQLiteFetchCompiler::setTranslationEnabled(path != 1);
      Ref<NSError> error;
      Ref<NSArray> result, count;
      const QString raised = HB::Testing::raisedName([&] {
        result = context->executeFetchRequestError(request, &error);
        request->setResultType(NSCountResultType);
        count = context->executeFetchRequestError(request, &error);
      });
      SQLiteFetchCompiler::setTranslationEnabled(true);
      ASSERT_TRUE(raised.isNull()) << "path " << path << " raised " << raised.toStdString();
      ASSERT_TRUE(result && count) << NS::description(error).toStdString();
      std::vector<int64_t> uids;
      for (const Id& o : NS::enumerable(result)) uids.push_back(Boxing<int64_t>::unbox(o->valueForKey(u"uid"_qs)));
      answers.push_back(uids);
      counts.push_back(Boxing<int64_t>::unbox(count->objectAtIndex(0)));
    }
    EXPECT_EQ(answers[0], answers[2]) << "SQL differs from the in-memory store";
    EXPECT_EQ(answers[1], answers[2]) << "memory over SQLite differs from the in-memory store";
    EXPECT_EQ(counts[0], int64_t(answers[2].size()));
    EXPECT_EQ(counts[1], int64_t(answers[2].size()));
    EXPECT_EQ(counts[2], int64_t(answers[2].size()));
  }
}

TEST_F(FetchThreeWayTest, SelfInAndObjectsCompareAlike) {
  for (int path = 0; path < 3; ++path) {
    SCOPED_TRACE(path);
    Ref<NSManagedObjectContext> context = newContext(path == 2 ? memory : sqlite);
    SQLiteFetchCompiler::setTranslationEnabled(path != 1);
    std::vector<Id> some;
    for (int uid : {2, 5, 9}) some.emplace_back(byUid(context, u"Person"_qs, uid));
    Ref<NSManagedObject> inserted = insert(context, u"Person"_qs);
    inserted->setValueForKey(num(100), u"uid"_qs);
    some.emplace_back(inserted);
    Ref<NSManagedObject> acme = byUid(context, u"Company"_qs, 1);
    const auto uids = [&](const Ref<NSPredicate>& predicate) {
      Ref<NSFetchRequest> r = NSFetchRequest::fetchRequestWithEntityName(u"Person"_qs);
      r->setPredicate(predicate);
      r->setSortDescriptors(sortDescriptors({}));
      std::vector<int64_t> out;
      for (const Id& o : NS::enumerable(context->executeFetchRequestError(r, nullptr)))
        out.push_back(Boxing<int64_t>::unbox(o->valueForKey(u"uid"_qs)));
      return out;
    };
    EXPECT_EQ(uids(NSPredicate::predicateWithFormat(u"SELF IN %@"_qs, NSArray::arrayWithVector(some))),
              (std::vector<int64_t>{2, 5, 9, 100}));
    EXPECT_EQ(uids(NSPredicate::predicateWithFormat(u"NOT SELF IN %@ AND age > 24"_qs, NSArray::arrayWithVector(some))),
              (std::vector<int64_t>{1, 3, 6, 7}));
    EXPECT_EQ(uids(NSPredicate::predicateWithFormat(u"employer == %@"_qs, acme)), (std::vector<int64_t>{1, 3, 8}));
    EXPECT_EQ(uids(NSPredicate::predicateWithFormat(u"SELF == %@"_qs, inserted)), (std::vector<int64_t>{100}));
    EXPECT_EQ(uids(NSPredicate::predicateWithFormat(u"manager IN %@"_qs, NSArray::arrayWithVector(some))),
              (std::vector<int64_t>{}));
    // IDs compare by key in SQL; in memory the context compares its objects for them, so an
    // updated object (evaluated in memory) is found as a saved one is.
    std::vector<Id> ids;
    for (const Id& o : some) ids.emplace_back(o.as<NSManagedObject>()->objectID());
    some[0]->setValueForKey(num(26), u"age"_qs);
    EXPECT_EQ(uids(NSPredicate::predicateWithFormat(u"SELF IN %@ AND age > 25"_qs, NSArray::arrayWithVector(ids))),
              (std::vector<int64_t>{2, 5, 9}));
    EXPECT_EQ(uids(NSPredicate::predicateWithFormat(u"employer == %@"_qs, acme->objectID())), (std::vector<int64_t>{1, 3, 8}));
    SQLiteFetchCompiler::setTranslationEnabled(true);
  }
}

TEST_F(FetchThreeWayTest, TheSQLiteStoreAnswersWhatItApplied) {
  Ref<NSFetchRequest> request = NSFetchRequest::fetchRequestWithEntityName(u"Person"_qs);
  request->setPredicate(NSPredicate::predicateWithFormat(u"ANY projects.title ==[cd] 'zeus' AND age > 30"_qs));
  request->setSortDescriptors(sortDescriptors({{"employer.city.country.region.name", true, "compare:"}}));
  request->setFetchLimit(1);
  objectgraph::FetchRowsQuery query;
  query.entity = model->entityNamed(u"Person"_qs).get();
  query.request = request.get();
  for (bool translate : {true, false}) {
    SCOPED_TRACE(translate);
    SQLiteFetchCompiler::setTranslationEnabled(translate);
    objectgraph::FetchRowsAnswer answer;
    ASSERT_TRUE(sqlite.store->fetchRows(query, answer, nullptr));
    SQLiteFetchCompiler::setTranslationEnabled(true);
    EXPECT_EQ(answer.predicateApplied, translate);
    EXPECT_EQ(answer.sorted, translate);
    EXPECT_EQ(answer.limitApplied, translate);
    EXPECT_EQ(answer.rows.size(), translate ? 1u : people().size());
  }
}

}  // namespace
