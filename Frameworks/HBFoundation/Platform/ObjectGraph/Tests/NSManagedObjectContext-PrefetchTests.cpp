// NSManagedObjectContext (prefetching): key paths read in batches during the fetch, so later
// reads make no store call; batch faulting by SELF IN; prefetched pairs are still freed.
#include "HBFoundation/Platform/Foundation/NSArray.h"
#include "HBFoundation/Platform/Foundation/NSDictionary.h"
#include "HBFoundation/Platform/Foundation/NSPredicate.h"
#include "HBFoundation/Platform/ObjectGraph/InMemoryStore-Internal.h"
#include "HBFoundation/Platform/ObjectGraph/NSFetchRequest.h"
#include "HBFoundation/Platform/ObjectGraph/NSManagedObjectID.h"
#include "HBFoundation/Platform/ObjectGraph/NSRelationshipDescription.h"
#include "HBFoundation/Platform/ObjectGraph/Tests/ObjectGraphFixture.h"
#include "HBFoundation/Platform/Runtime/HBScopeExit.h"

#include <functional>

namespace {

// The in-memory store, counting the row and relationship reads the contexts ask of it (the
// batch forms' own per-row calls are not counted separately).
class OGCountingStore : public objectgraph::InMemoryStore {
  HB_OBJECT(OGCountingStore, objectgraph::InMemoryStore)
public:
  struct Counts {
    int loadRow = 0, loadRows = 0, relationshipIDs = 0, relationshipIDsForRows = 0;
    int total() const { return loadRow + loadRows + relationshipIDs + relationshipIDsForRows; }
  };

  QString type() const override { return u"OGCounting"_qs; }
  objectgraph::RowRef loadRow(const Ref<NSManagedObjectID>& objectID, Ref<NSError>* error) override {
    if (!inBatch_) ++counts.loadRow;
    return super::loadRow(objectID, error);
  }
  bool loadRows(NSEntityDescription* rootEntity, const std::vector<int64_t>& keys,
                std::vector<objectgraph::RowRef>& rows, Ref<NSError>* error) override {
    ++counts.loadRows;
    inBatch_ = true;
    HB::ScopeExit done([&] { inBatch_ = false; });
    return super::loadRows(rootEntity, keys, rows, error);
  }
  Ref<NSSet> relationshipIDs(const objectgraph::StoreRow& row, const NSRelationshipDescription* relationship,
                             Ref<NSError>* error) override {
    if (!inBatch_) ++counts.relationshipIDs;
    return super::relationshipIDs(row, relationship, error);
  }
  bool relationshipIDsForRows(const std::vector<objectgraph::RowRef>& rows,
                              const NSRelationshipDescription* relationship, std::vector<Ref<NSSet>>& ids,
                              Ref<NSError>* error) override {
    ++counts.relationshipIDsForRows;
    inBatch_ = true;
    HB::ScopeExit done([&] { inBatch_ = false; });
    return super::relationshipIDsForRows(rows, relationship, ids, error);
  }

  Counts counts;

protected:
  OGCountingStore() = default;

private:
  bool inBatch_ = false;
};

}  // namespace

HB_IMPLEMENT_CLASS(OGCountingStore, objectgraph::InMemoryStore) {}

namespace {

// Two companies of two employees each; every employee works on two of three projects. The
// graph is saved by `writer`; each test reads through a context that has nothing registered.
class PrefetchTest : public ::testing::Test {
protected:
  void SetUp() override {
    NSPersistentStoreCoordinator::registerStoreClassForStoreType(OGCountingStore::classObject(),
                                                                 u"OGCounting"_qs);
    coordinator =
        NSPersistentStoreCoordinator::alloc()->initWithManagedObjectModel(ObjectGraphTesting::makeModel());
    ASSERT_TRUE(coordinator);
    store = coordinator
                ->addPersistentStoreWithTypeConfigurationURLOptionsError(u"OGCounting"_qs, QString(), nullptr,
                                                                         nullptr, nullptr)
                .as<OGCountingStore>();
    ASSERT_TRUE(store);
    Ref<NSManagedObjectContext> writer = newContext();
    auto insert = [&](const QString& entity, const QString& key, const QString& value) {
      Ref<NSManagedObject> o =
          NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(entity, writer);
      o->setValueForKey(Id(value), key);
      return o;
    };
    std::vector<Ref<NSManagedObject>> projects, persons;
    for (int p = 0; p < 3; ++p)
      projects.push_back(insert(u"Project"_qs, u"title"_qs, QStringLiteral("P%1").arg(p)));
    for (int c = 0; c < 2; ++c) {
      Ref<NSManagedObject> company = insert(u"Company"_qs, u"name"_qs, QStringLiteral("C%1").arg(c));
      for (int e = 0; e < 2; ++e) {
        Ref<NSManagedObject> person = insert(u"Person"_qs, u"name"_qs, QStringLiteral("E%1%2").arg(c).arg(e));
        person->setValueForKey(Id(company), u"employer"_qs);
        person->setValueForKey(
            Id(NSSet::of({Id(projects[size_t(c + e)]), Id(projects[size_t((c + e + 1) % 3)])})),
            u"projects"_qs);
        persons.push_back(person);
      }
    }
    ASSERT_TRUE(writer->saveError(nullptr));
    personIDs.clear();
    for (const Ref<NSManagedObject>& person : persons) personIDs.push_back(person->objectID());
    context = newContext();
  }
  void TearDown() override {
    NSPersistentStoreCoordinator::registerStoreClassForStoreType(nullptr, u"OGCounting"_qs);
  }

  Ref<NSManagedObjectContext> newContext() {
    Ref<NSManagedObjectContext> c =
        NSManagedObjectContext::alloc()->initWithConcurrencyType(NSMainQueueConcurrencyType);
    c->setPersistentStoreCoordinator(coordinator);
    return c;
  }
  Ref<NSArray> fetch(const QString& entity, const QStringList& keyPaths,
                     const Ref<NSPredicate>& predicate = nullptr) {
    Ref<NSFetchRequest> request = NSFetchRequest::fetchRequestWithEntityName(entity);
    std::vector<Id> paths;
    for (const QString& path : keyPaths) paths.emplace_back(path);
    if (!paths.empty()) request->setRelationshipKeyPathsForPrefetching(NSArray::arrayWithVector(paths));
    request->setPredicate(predicate);
    Ref<NSError> error;
    Ref<NSArray> result = context->executeFetchRequestError(request, &error);
    EXPECT_TRUE(result) << NS::description(error).toStdString();
    return result;
  }

  static void readAttributes(NSManagedObject* object) {
    for (NSPropertyDescription* p : object->entity()->slotProperties()) {
      if (!dynamic_cast<NSRelationshipDescription*>(p)) (void)object->valueForKey(p->name());
    }
  }
  // Reads the relationships of `path` from the objects down, and the attributes of every
  // object met on the way.
  static void readAlong(const Ref<NSArray>& objects, const QStringList& path) {
    std::vector<Ref<NSManagedObject>> level;
    for (const Id& x : NS::enumerable(objects)) level.push_back(x.as<NSManagedObject>());
    for (const QString& key : path) {
      std::vector<Ref<NSManagedObject>> next;
      for (const Ref<NSManagedObject>& o : level) {
        readAttributes(o.get());
        const Id value = o->valueForKey(key);
        if (Ref<NSSet> set = value.as<NSSet>()) {
          for (const Id& x : NS::enumerable(set)) next.push_back(x.as<NSManagedObject>());
        } else if (value) {
          next.push_back(value.as<NSManagedObject>());
        }
      }
      level = std::move(next);
    }
    for (const Ref<NSManagedObject>& o : level) readAttributes(o.get());
  }

  Ref<NSPersistentStoreCoordinator> coordinator;
  Ref<OGCountingStore> store;
  Ref<NSManagedObjectContext> context;
  std::vector<Ref<NSManagedObjectID>> personIDs;
};

struct PrefetchCase {
  const char* name;
  QString entity;
  QStringList keyPaths;
  QStringList read;                      // the relationships read afterwards, from the fetched objects down
  int loadRows, relationshipIDsForRows;  // batch calls made by the fetch
};

TEST_F(PrefetchTest, PrefetchedPathsNeedNoFurtherStoreCalls) {
  const PrefetchCase cases[] = {
      {"ToOne", u"Person"_qs, {u"employer"_qs}, {u"employer"_qs}, 1, 0},
      {"ToMany", u"Company"_qs, {u"employees"_qs}, {u"employees"_qs}, 1, 1},
      {"TwoLevels", u"Company"_qs, {u"employees.projects"_qs}, {u"employees"_qs, u"projects"_qs}, 2, 2},
      // The shared first step is not read twice.
      {"SharedPrefix",
       u"Company"_qs,
       {u"employees"_qs, u"employees.projects"_qs},
       {u"employees"_qs, u"projects"_qs},
       2,
       2},
      {"ManyToManyThenToOne", u"Project"_qs, {u"members.employer"_qs}, {u"members"_qs, u"employer"_qs}, 2, 1},
      // Attributes and unknown keys end a path.
      {"AttributeInThePath", u"Person"_qs, {u"name.employer"_qs, u"nothing"_qs}, {}, 0, 0},
  };
  for (const PrefetchCase& row : cases) {
    SCOPED_TRACE(row.name);
    // Without prefetching the same reads go to the store.
    context = newContext();
    const Ref<NSArray> plain = fetch(row.entity, {});
    store->counts = {};
    readAlong(plain, row.read);
    if (!row.read.isEmpty()) {
      EXPECT_GT(store->counts.total(), 0);
    }

    context = newContext();
    store->counts = {};
    const Ref<NSArray> fetched = fetch(row.entity, row.keyPaths);
    EXPECT_EQ(NS::count(fetched), NS::count(plain));
    EXPECT_EQ(store->counts.loadRows, row.loadRows);
    EXPECT_EQ(store->counts.relationshipIDsForRows, row.relationshipIDsForRows);
    EXPECT_EQ(store->counts.loadRow + store->counts.relationshipIDs, 0);
    store->counts = {};
    readAlong(fetched, row.read);
    EXPECT_EQ(store->counts.total(), 0);
  }
}

TEST_F(PrefetchTest, SelfInFetchFillsFaultsWithRows) {
  std::vector<Id> faults;
  for (const Ref<NSManagedObjectID>& id : personIDs) faults.emplace_back(context->objectWithID(id));
  faults.pop_back();
  store->counts = {};
  const Ref<NSArray> fetched =
      fetch(u"Person"_qs, {u"projects"_qs},
            NSPredicate::predicateWithFormat(u"self IN %@"_qs, NSArray::arrayWithVector(faults)));
  ASSERT_EQ(NS::count(fetched), faults.size());
  for (const Id& x : NS::enumerable(fetched)) {
    EXPECT_NE(std::find(faults.begin(), faults.end(), x), faults.end());  // the same objects
    EXPECT_TRUE(x.as<NSManagedObject>()->isFault());
  }
  EXPECT_EQ(store->counts.loadRow, 0);
  EXPECT_EQ(store->counts.relationshipIDsForRows, 1);
  store->counts = {};
  readAlong(fetched, {u"projects"_qs});
  EXPECT_EQ(store->counts.total(), 0);
}

TEST_F(PrefetchTest, InverseChangesAndPrefetchedSetsCombine) {
  // Before: the change waits for the set; after: a set prefetched into the fault takes it.
  for (const bool changeFirst : {true, false}) {
    SCOPED_TRACE(changeFirst ? "change, then prefetch" : "prefetch, then change");
    SetUp();  // a fresh store: two employees per company
    Ref<NSManagedObject> hired =
        NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(u"Person"_qs, context);
    Ref<NSManagedObject> company;
    if (changeFirst) {
      // A fault without a row: the change is kept for its set.
      company = context->existingObjectWithIDError(personIDs.front(), nullptr)
                    ->primitiveValueForKey(u"employer"_qs)
                    .as<NSManagedObject>();
      hired->setValueForKey(Id(company), u"employer"_qs);
      ASSERT_TRUE(fetch(u"Company"_qs, {u"employees"_qs})->containsObject(Id(company)));
    } else {
      company = fetch(u"Company"_qs, {u"employees"_qs})->firstObject().as<NSManagedObject>();
      hired->setValueForKey(Id(company), u"employer"_qs);
    }
    ASSERT_TRUE(company->isFault());
    store->counts = {};
    const Ref<NSSet> employees = company->valueForKey(u"employees"_qs).as<NSSet>();
    EXPECT_EQ(store->counts.total(), 0);
    EXPECT_EQ(NS::count(employees), 3u);
    EXPECT_TRUE(employees->containsObject(Id(hired)));
    Ref<NSError> error;
    EXPECT_TRUE(context->saveError(&error)) << NS::description(error).toStdString();
  }
}

TEST_F(PrefetchTest, SavingAnAttributeReadsNoUnreadToMany) {
  Ref<NSManagedObject> person = context->objectWithID(personIDs.front());
  person->setValueForKey(Id(u"renamed"_qs), u"name"_qs);
  store->counts = {};
  Ref<NSError> error;
  ASSERT_TRUE(context->saveError(&error)) << NS::description(error).toStdString();
  EXPECT_EQ(store->counts.relationshipIDs, 0);
  // The to-many the save did not read is still whole, here and in a fresh context.
  EXPECT_EQ(NS::count(person->valueForKey(u"projects"_qs).as<NSSet>()), 2u);
  Ref<NSManagedObjectContext> other = newContext();
  Ref<NSManagedObject> there = other->objectWithID(personIDs.front());
  EXPECT_EQ(NS::count(there->valueForKey(u"projects"_qs).as<NSSet>()), 2u);
}

TEST_F(PrefetchTest, PrefetchedPairsAreFreed) {
  // Persons hold their employer, the employer's set holds the persons: a cycle of faults.
  for (const bool byRefresh : {false, true}) {
    SCOPED_TRACE(byRefresh ? "refreshed to faults" : "context released");
    context = newContext();
    std::vector<WeakRef<NSManagedObject>> weak;
    {
      const Ref<NSArray> persons = fetch(u"Person"_qs, {u"employer.employees"_qs});
      ASSERT_EQ(NS::count(persons), 4u);
      for (const Id& x : NS::enumerable(persons)) {
        Ref<NSManagedObject> person = x.as<NSManagedObject>();
        weak.emplace_back(person);
        weak.emplace_back(person->primitiveValueForKey(u"employer"_qs).as<NSManagedObject>());
      }
      if (byRefresh) {
        for (const WeakRef<NSManagedObject>& w : weak) context->refreshObjectMergeChanges(w.lock(), false);
      }
    }
    if (!byRefresh) context = nullptr;
    for (const WeakRef<NSManagedObject>& w : weak) EXPECT_FALSE(w.lock());
  }
}

}  // namespace
